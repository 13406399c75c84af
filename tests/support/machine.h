// Test helpers over the Windows API: small fixtures in the registry and the
// file system, and readers that give back exact bytes.
#ifndef LQ_TESTS_MACHINE_H
#define LQ_TESTS_MACHINE_H

#include <string>

#include "platform/win32.h"
#include "tests/support/printable.h"
#ifndef _WIN32
// What the tests call beyond the program's own Windows calls.
#include "tests/standin/standin_test_calls.h"
#endif

// The test's own corner of the machine, made afresh by MachineSetUp and
// cleared by MachineTearDown: on the stand-in a whole new machine, on
// Windows a temporary folder, the program's registry keys, and the "SendTo"
// value put back as it was.
void MachineSetUp(void);
void MachineTearDown(void);
// A folder only this test uses, without a trailing backslash ("C:" on the
// stand-in, a temporary folder on Windows).
const char *MachineRoot(void);
// A window with the settings dialog's boxes and buttons
// (tests/support/dialog_controls.h).
HWND MachineCreateDialog(void);
// TRUE under Wine, FALSE on Windows and on the stand-in: Wine lets a root
// user write files marked read-only, and some of Windows' answers a test
// or the driver reads differ there.
BOOL RunningUnderWine(void);
// FALSE when the test can't have that ANSI code page (Windows keeps its own).
BOOL MachineUseCodePage(UINT codePage);
// Gives a folder an 8.3 alias; Windows makes its own, so there it does
// nothing.
void MachineGiveShortName(LPCSTR longPath, LPCSTR shortName);
// The application-data folder the program will be given: the one set here
// on the stand-in, the user's own on Windows (path is then ignored).
void MachineSetAppData(LPCSTR path, LPSTR actual);

// Files, through the C runtime in binary mode.
void WriteFileBytes(LPCSTR path, const std::string &bytes);
// The file's bytes; *exists (may be NULL) tells whether it could be read.
std::string ReadFileBytes(LPCSTR path, BOOL *exists = NULL);
// Makes every missing folder of path.
void MakeFolders(LPCSTR path);
// Deletes a folder (or a file) with everything in it, read-only files too;
// each entry is named by its exact name (a final space or dot kept); a
// link or junction met on the way, the folder itself included, is removed
// as a link and never entered, and one whose final path is not its own
// (Wine's Unix links) is left, with ERROR_CANT_RESOLVE_FILENAME.
// TRUE when nothing of it is left; otherwise GetLastError tells why the
// first entry that stayed did, and *stayed (may be NULL) names it.
// (Windows only: tests/support/folders_windows.cpp.)
BOOL DeleteFolderTree(LPCSTR folder, std::string *stayed = NULL);
// The same for a folder of ours that holds the file mark, which goes last:
// should anything else stay, the mark stays with it.
BOOL DeleteMarkedFolder(LPCSTR folder, LPCSTR mark, std::string *stayed = NULL);
// The same for everything in folder but the folder itself and the entry
// named keep (may be NULL).
BOOL DeleteFolderContents(LPCSTR folder, LPCSTR keep, std::string *stayed = NULL);
// Whether path names the file or folder itself, not one reached through a
// link; FALSE when that cannot be told.
BOOL IsReachedDirectly(LPCSTR path);
BOOL IsFolder(LPCSTR path);
BOOL IsFile(LPCSTR path);
std::string JoinForTest(const std::string &folder, const std::string &name);

// What a Lorvi-Q folder holds for the tool: the two pages and the script
// the Send To shortcut points at.
enum ProductFiles {
    NO_PRODUCT_FILES = 0,
    VIEW_PAGE = 1,
    LIST_PAGE = 2,
    SEND_TO_SCRIPT = 4,
    ALL_PRODUCT_FILES = VIEW_PAGE | LIST_PAGE | SEND_TO_SCRIPT,
};
// Makes folder, and every missing folder above it, with the product files
// asked for (ProductFiles bits) in it.
void MakeProductFolder(LPCSTR folder, int files);

// Registry, under HKEY_CURRENT_USER.
struct RegRead {
    BOOL exists;
    DWORD type;
    std::string data;
};
RegRead ReadRegValue(LPCSTR keyPath, LPCSTR valueName);
// The value as the registry keeps it: on the stand-in exactly the bytes and
// length the writer gave (its reader would add a missing terminator); on
// Windows what RegQueryValueExA gives back.
RegRead StoredRegValue(LPCSTR keyPath, LPCSTR valueName);
void WriteRegValue(LPCSTR keyPath, LPCSTR valueName, DWORD type,
                   const std::string &data);
BOOL RegKeyExists(LPCSTR keyPath);
// Deletes a key with everything below it.
void DeleteRegTree(LPCSTR keyPath);
int RegValueCount(LPCSTR keyPath);
void MakeRegKey(LPCSTR keyPath);

// A shell link read back through the ShellLink object.
struct LinkRead {
    BOOL loaded;
    std::string target;
    std::string description;
    std::string arguments;
    std::string workingDirectory;
};
LinkRead ReadShellLink(LPCSTR linkPath);

#endif
