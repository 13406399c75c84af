// How the end-to-end driver tells what it sees: failures with the caller's
// line, steps as the user takes them, bytes as they are.
#include "tests/e2e/e2e.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "tests/support/printable.h"

// Fail adds to this and nothing here resets it: readback_test sets it to 0 before each reader and
// compares it with 0 afterwards.
int Failures;
const char *CallerFile = "?";

// Returns to the caller, so one run can gather several failures; FixtureFailed is the one that
// ends it.
void Fail(int line, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    printf("  FAIL (%s line %d): ", CallerFile, line);
    vprintf(format, args);
    printf("\n");
    va_end(args);
    Failures++;
}

void Step(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    printf("- ");
    vprintf(format, args);
    printf("\n");
    va_end(args);
    fflush(stdout);
}

// Prints only when stdout is redirected to a file or pipe; on a console, stdout's own lines are
// already in view.
void Screen(const char *format, ...)
{
    va_list args;
    if (GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR)
        return;
    va_start(args, format);
    vfprintf(stderr, format, args);
    fprintf(stderr, "\n");
    va_end(args);
    fflush(stderr);
}

static void (*fixtureCleanUp)(void);

void AtFixtureFailure(void (*cleanUp)(void))
{
    fixtureCleanUp = cleanUp;
}

void FixtureFailed(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    printf("fixture: ");
    vprintf(format, args);
    // What to do, whatever stopped the run.
    printf("; the run stopped here: put right what this line names and run again, and if it stops here "
           "again, send this result back\n");
    va_end(args);
    fflush(stdout);
    // Cleared before the call, so a clean-up that itself ends in FixtureFailed exits there instead
    // of running again without end.
    void (*cleanUp)(void) = fixtureCleanUp;
    fixtureCleanUp = NULL;
    if (cleanUp)
        cleanUp();
    // ExitProcess bypasses exit(), which would flush stdio, so the clean-up's own output is pushed
    // out first.
    fflush(stdout);
    ExitProcess(2);
}

void CheckBytes_(int line, const char *what, const char *expected, int expectedLength,
                 const char *got, int gotLength)
{
    // Lengths go first, so memcmp stays inside both buffers and a zero byte counts: 3 bytes "abc"
    // differ from 4 bytes "abc\0".
    if (expectedLength == gotLength && memcmp(expected, got, gotLength) == 0)
        return;
    Fail(line, "%s differs", what);
    // Bytes outside printable ASCII as \xNN, whatever the console's code page.
    printf("    expected %d bytes: \"%s\"\n", expectedLength,
           Printable(std::string(expected, expectedLength)).c_str());
    printf("    got      %d bytes: \"%s\"\n", gotLength, Printable(std::string(got, gotLength)).c_str());
}

// Both lengths stop at the first zero; bytes that may hold one need CheckBytes_.
void CheckText_(int line, const char *what, const char *expected, const char *got)
{
    CheckBytes_(line, what, expected, lstrlenA(expected), got, lstrlenA(got));
}
