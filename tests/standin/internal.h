// Shared inside the stand-in: the call log and faults, path mapping, and
// the byte-string helpers of the ANSI code page.
#ifndef LQ_TESTS_STANDIN_INTERNAL_H
#define LQ_TESTS_STANDIN_INTERNAL_H

#include <string>
#include <vector>

#include "tests/standin/standin_control.h"
#include "tests/standin/standin_test_calls.h"

// The ShellLink object's own conversion of a file name to the ANSI code
// page; neither the program nor the tests call it.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideSize,
                        LPSTR mb, int mbSize, LPCSTR defaultChar,
                        BOOL *usedDefault);

// Logs a call by name. TRUE when the call is to fail; *error then holds the
// code to fail with (the test's, or defaultError).
BOOL StandinFault(LPCSTR name, DWORD defaultError, DWORD *error);
// The same for calls that cannot fail on a valid window: they are not
// logged (so a fault by position never picks them) but can be failed by name.
BOOL StandinUnloggedFault(LPCSTR name, DWORD defaultError, DWORD *error);
void StandinPoison(void *buffer, size_t size);
// The record of the call just logged or checked by StandinFault or
// StandinUnloggedFault, for the call to fill in what it was asked.
StandinCall &StandinLastAsked(void);
// Records a call that neither fails nor is logged (SetErrorMode).
StandinCall &StandinAsk(LPCSTR name);

// The temporary folder behind the drive letters, and the machine's facts.
const std::string &StandinRoot(void);
extern std::string StandinModuleFileName;
extern std::string StandinAppDataFolder;
extern BOOL StandinHaveAppData;
extern std::string StandinCurrentDirectory;
extern UINT StandinCodePage;

// Splits a Windows path or registry path into its components at backslashes
// (and, for files, slashes) that are not trail bytes.
std::vector<std::string> StandinSplitPath(LPCSTR path, BOOL slashToo);
// Compares two names as Windows does: ASCII letters without case, the bytes
// of double-byte characters exactly.
BOOL StandinNamesEqual(const std::string &a, const std::string &b);

// Maps a Windows path ("X:\...", or relative to the current directory) to
// its host path. FALSE when it is not a path the stand-in can map.
BOOL StandinMapPath(LPCSTR path, std::string *hostPath);
BOOL StandinIsReadOnly(const std::string &hostPath);

void StandinSnapshotRegistry(StandinMachineState *state);
void StandinSnapshotFiles(StandinMachineState *state);

void StandinResetRegistry(void);
void StandinResetFiles(void);
void StandinResetShellLink(void);
void StandinResetDialogs(void);

#endif
