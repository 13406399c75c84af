// What every room of the end-to-end driver shares: how a failure is told,
// and the few facts of a run (the exe under test, where fixtures go, how
// long to wait).
#ifndef LQ_TESTS_E2E_E2E_H
#define LQ_TESTS_E2E_E2E_H

#include "platform/win32.h"

// The lq_setup.exe under test, as given on the command line.
extern char ToolSource[MAX_PATH];
// Where the scenarios build their folders, on the machine's drive C:.
extern const char TestRoot[];
// How long to wait for the tool to show a window, handle a message or end,
// in milliseconds: set once at the driver's start, which says why.
extern DWORD WaitLimit;
// Whether limit milliseconds have passed since started, a GetTickCount
// value: a wait counted in turns of Sleep would stretch on a busy machine,
// where each turn takes longer. The unsigned difference stays right across
// the count's wrap after 49.7 days.
BOOL TimeIsUp(DWORD started, DWORD limit);

// The ANSI code page a program gets without a code page in its manifest.
UINT SystemCodePage(void);

// Failures of the scenario under way: counted from zero by the driver's
// RunScenario, which reports them at the scenario's end.
extern int Failures;

// Prints "FAIL (file.cpp line N): ..." and counts the failure.
void Fail(int line, const char *format, ...);
// Prints a step of the scenario as the user would take it.
void Step(const char *format, ...);

// Compares exact bytes and prints both, every byte outside printable ASCII
// as \xNN, whatever the console's code page.
void CheckBytes_(int line, const char *what, const char *expected, int expectedLength,
                 const char *got, int gotLength);
void CheckText_(int line, const char *what, const char *expected, const char *got);

// Checkers take the caller's line through a macro, LQ_HERE, which also
// records the caller's file for Fail; inside a checker, CHECK reports the
// line the checker was called from. A checker passes that line on and
// calls no checker macro itself, so the file recorded is the line's.
extern const char *CallerFile;
#define LQ_HERE (CallerFile = __FILE_NAME__, __LINE__)
#define CheckBytes(...) CheckBytes_(LQ_HERE, __VA_ARGS__)
#define CheckText(...) CheckText_(LQ_HERE, __VA_ARGS__)
#define EXPECT(cond, ...) ((cond) ? (void)0 : Fail(LQ_HERE, __VA_ARGS__))
#define CHECK(cond, ...) ((cond) ? (void)0 : Fail(line, __VA_ARGS__))

// Prints a line of progress on the tester's screen, apart from the result:
// on stderr, when the result goes to a file or pipe, as with
// "e2e_driver.exe ... > e2e-result.txt"; a result on the console is the
// progress already.
void Screen(const char *format, ...);

// A fixture that can't be made ends the run: exit code 2, not a failure.
// The line ends with what to do.
// What the program set with AtFixtureFailure runs first, once (it may end
// at a fixture itself).
void FixtureFailed(const char *format, ...);
void AtFixtureFailure(void (*cleanUp)(void));

#endif
