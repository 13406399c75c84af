// How the end-to-end driver tells what it sees: failures with the caller's
// line, steps as the user takes them, bytes as they are.
#include "tests/e2e/e2e.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

int Failures;
const char *CallerFile = "?";

// Prints a byte string with everything outside printable ASCII as \xNN, so
// a failure shows the exact bytes whatever the console's code page.
static void PrintBytes(const char *bytes, int length)
{
    putchar('"');
    for (int i = 0; i < length; i++) {
        unsigned char b = (unsigned char)bytes[i];
        if (b >= 0x20 && b < 0x7F && b != '\\' && b != '"')
            putchar(b);
        else
            printf("\\x%02X", b);
    }
    putchar('"');
}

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
    void (*cleanUp)(void) = fixtureCleanUp;
    fixtureCleanUp = NULL;
    if (cleanUp)
        cleanUp();
    fflush(stdout);
    ExitProcess(2);
}

void CheckBytes_(int line, const char *what, const char *expected, int expectedLength,
                 const char *got, int gotLength)
{
    if (expectedLength == gotLength && memcmp(expected, got, gotLength) == 0)
        return;
    Fail(line, "%s differs", what);
    printf("    expected %d bytes: ", expectedLength);
    PrintBytes(expected, expectedLength);
    printf("\n    got      %d bytes: ", gotLength);
    PrintBytes(got, gotLength);
    printf("\n");
}

void CheckText_(int line, const char *what, const char *expected, const char *got)
{
    CheckBytes_(line, what, expected, lstrlenA(expected), got, lstrlenA(got));
}
