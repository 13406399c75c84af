// Shared inside the stand-in: the record of calls and faults, path mapping,
// and the byte-string helpers of the ANSI code page.
#ifndef LQ_TESTS_STANDIN_INTERNAL_H
#define LQ_TESTS_STANDIN_INTERNAL_H

#include <initializer_list>
#include <string>
#include <vector>

#include "tests/standin/standin_control.h"
#include "tests/standin/standin_test_calls.h"

// Conversions of the stand-in's own, neither recorded nor failed: ANSI (in
// the code page now) to UTF-16; UTF-16 to ANSI, with the best fit a test
// set or without (*usedDefault, may be NULL: a character became '?'); and
// UTF-16 to UTF-8, as the record of a call keeps a UTF-16 argument.
std::u16string StandinToWide(const std::string &ansi);
std::string StandinToAnsi(const std::u16string &wide, BOOL useBestFit, BOOL *usedDefault);
std::string StandinUtf8(LPCWSTR wide);

// An output a failing call fills with STANDIN_POISON: a buffer and its
// size in bytes (a NULL buffer or a size of 0 is left alone).
struct StandinOutput {
    void *buffer;
    size_t size;
};

// How every call of the stand-in starts. asked holds the call's name, which
// must be in the table of calls, and what it was asked; it goes on the
// record with the error mode the call runs under and whether it fails.
// TRUE when a test made this call fail: each of outputs is then poisoned
// and *error (may be NULL) holds the code to fail with, the test's or
// defaultError. Setting the last error is the call's own part.
BOOL StandinStartCall(const StandinCall &asked, DWORD defaultError, DWORD *error,
                      std::initializer_list<StandinOutput> outputs = {});
// A record of the call name, every argument still 0 or empty.
StandinCall StandinCallNamed(LPCSTR name);
// A string argument as the record keeps it: NULL reads as "".
std::string StandinText(LPCSTR text);
void StandinPoison(void *buffer, size_t size);
// The stand-in's own ways to the last error and the lead bytes, which
// leave the record alone: SetLastError and IsDBCSLeadByte are the
// program's calls.
void StandinSetError(DWORD error);
BOOL StandinIsLeadByte(BYTE c);

// The temporary folder behind the drive letters, and the machine's facts.
const std::string &StandinRoot(void);
// A fact set in UTF-16 keeps that form beside its best-fit ANSI form; one
// set in ANSI has an empty UTF-16 form (its W form is then converted).
extern std::string StandinModuleFileName;
extern std::u16string StandinModuleFileNameW;
extern std::string StandinAppDataFolder;
extern std::u16string StandinAppDataFolderW;
extern BOOL StandinHaveAppData;
extern std::string StandinCurrentDirectory;
extern std::u16string StandinCurrentDirectoryW;
extern UINT StandinCodePage;
extern std::string StandinSystemDirectory;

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
void StandinResetText(void);

#endif
