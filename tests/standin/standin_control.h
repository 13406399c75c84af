// What a test can do to the stand-in beyond the Windows API: set the
// machine's facts, make calls fail, and read what each call was asked.
#ifndef LQ_TESTS_STANDIN_STANDIN_CONTROL_H
#define LQ_TESTS_STANDIN_STANDIN_CONTROL_H

#include <map>
#include <string>

#include "tests/standin/standin.h"

// The byte a failing call leaves in its output buffers.
enum { STANDIN_POISON = 0xBD };

// A fresh machine: a new temporary folder behind every drive letter, an
// empty registry, code page 1252, no module name, no application-data
// folder, current directory "C:\", no faults, an empty record. StandinCleanup
// removes the temporary folder.
void StandinReset(void);
void StandinCleanup(void);

void StandinSetModuleFileName(LPCSTR path);
void StandinSetAppDataFolder(LPCSTR path);  // NULL: SHGetSpecialFolderPathA fails
void StandinSetCodePage(UINT codePage);     // 932 or 1252
void StandinSetSystemDirectory(LPCSTR path);
// Gives the existing file or folder longPath the 8.3 alias shortName in
// place of the one the stand-in makes; the name of another entry of its
// folder makes a wrong alias, which leads to that entry.
void StandinSetShortName(LPCSTR longPath, LPCSTR shortName);

// Names the code page may lack. The facts in UTF-16: the A calls then give
// them converted with the best fit below; setting a fact in ANSI (or
// SetCurrentDirectoryA) drops its UTF-16 form.
void StandinSetModuleFileNameW(LPCWSTR path);
void StandinSetAppDataFolderW(LPCWSTR path);
void StandinSetCurrentDirectoryW(LPCWSTR path);
// What the code page's best fit makes of a character it lacks (U+00A5 onto
// "\\" in code page 932, U+00E9 onto "e"); without one it becomes '?'.
void StandinSetBestFit(WCHAR character, LPCSTR bytes);
// Makes the folder name, a UTF-16 name, in the existing folder parent,
// with the 8.3 alias shortName (NULL: none, as on a volume without 8.3
// names). A name the code page can say is made as CreateDirectoryA would.
void StandinMakeFolderW(LPCSTR parent, LPCWSTR name, LPCSTR shortName);
// Takes the 8.3 alias away from what path names, as stripping a volume of
// its 8.3 names does: a fixture made through the alias is left without one.
void StandinStripShortName(LPCSTR path);

// How a test can make a call fail; the stand-in's table of calls says it
// for each one.
enum StandinFailing {
    STANDIN_FAILS,          // by name (StandinFailCall) or by position
                            // (StandinFailCallAt)
    STANDIN_FAILS_BY_NAME,  // by name only: it fails only where a test says
    STANDIN_NEVER_FAILS,    // not at all: a fault set on it changes nothing
};

// What each call was asked, in the order made since the last reset or
// StandinClearAsked: every call of the stand-in's Windows API, by name, with
// the arguments some test reads, each under its name in the call's
// documentation; a call that has no such argument leaves it 0, NULL or
// empty. Strings are kept as the bytes given (NULL reads as "", but as
// "<NULL>", which no path can hold, where the call gives NULL a meaning of
// its own: SetDllDirectoryA's lpPathName), UTF-16 ones in UTF-8; a size the
// call reads through a pointer (*lpcbData) is kept as its value, under the
// name without "lp" (cbData); output buffers are not kept; another pointer
// is kept as given, to be compared with NULL only (or, a resource id made
// by MAKEINTRESOURCEA, with that id). hKey is the key a handle stands for,
// as its path below HKEY_CURRENT_USER: "" for HKEY_CURRENT_USER itself,
// "(no key)" for a handle that is not open. lpData is the cbData bytes
// given.
struct StandinCall {
    std::string name;        // "RegOpenKeyExA", "IPersistFile::Save", "fopen", ...
    UINT errorMode;          // the process error mode the call ran under
    StandinFailing failing;  // how a test could make it fail
    BOOL failed;             // TRUE when a test's fault made it fail

    // Registry.
    std::string hKey;
    std::string lpSubKey;
    DWORD ulOptions;
    DWORD Reserved;
    LPSTR lpClass;
    DWORD dwOptions;
    REGSAM samDesired;
    const SECURITY_ATTRIBUTES *lpSecurityAttributes;
    std::string lpValueName;  // "" is the default value
    DWORD dwType;
    std::string lpData;
    DWORD cbData;

    // Paths and files.
    HMODULE hModule;
    DWORD nSize;
    std::string pszPath;
    std::string lpszLongPath;
    DWORD cchBuffer;
    DWORD nBufferLength;
    std::string lpPathName;
    std::string lpFileName;
    int csidl;
    BOOL fCreate;
    std::string filename;

    // Modules and the process.
    std::string lpModuleName;
    std::string lpProcName;
    DWORD DirectoryFlags;  // SetDefaultDllDirectories
    UINT uSize;
    std::string lpLibFileName;
    HANDLE hFile;
    UINT uExitCode;

    // Text.
    UINT CodePage;
    DWORD dwFlags;
    std::string lpMultiByteStr;  // its cbMultiByte bytes, or up to the terminator for -1
    std::string lpWideCharStr;   // in UTF-8, its cchWideChar units or up to the terminator
    int cbMultiByte;
    int cchWideChar;
    LPCSTR lpDefaultChar;
    LPBOOL lpUsedDefaultChar;

    // COM and the ShellLink object.
    LPUNKNOWN pUnkOuter;
    DWORD dwClsContext;
    std::string pszFile;
    std::string pszFileName;  // in the ANSI code page
    BOOL fRemember;

    // Dialog and errors.
    HINSTANCE hInstance;
    LPCSTR lpTemplateName;
    HWND hWndParent;
    DLGPROC lpDialogFunc;
    HWND hWnd;
    BOOL bEnable;
    std::string lpText;      // MessageBoxW's in UTF-8
    std::string lpCaption;
    UINT uType;
    UINT uMode;
};
int StandinAskedCount(void);
const StandinCall *StandinAskedAt(int index);
void StandinClearAsked(void);
// The process error mode now (SetErrorMode's state; 0 after a reset).
UINT StandinErrorMode(void);
// The value's bytes exactly as stored, with its type; FALSE when there is
// no such value. valueName NULL or "" is the default value.
BOOL StandinStoredValue(LPCSTR keyPath, LPCSTR valueName, DWORD *type,
                        std::string *data);

// Makes a call fail the way Windows fails it, unless it is one that never
// fails. occurrence counts the calls of that name made from now on, from
// 1; 0 fails every one. error, when not 0, replaces the call's usual
// failure code (a Win32 error, an HRESULT, or errno for the C runtime). A
// failing call fills its output buffers with STANDIN_POISON.
void StandinFailCall(LPCSTR name, int occurrence, DWORD error);
// Fails the call that will be recorded at position index (from 0), when it
// is one that fails by position (STANDIN_FAILS).
void StandinFailCallAt(int index);
void StandinClearFaults(void);
// How many calls were made to fail since the last reset.
int StandinFaultsHit(void);

// A dialog with the controls of tests/support/dialog_controls.h: the check
// boxes all clear, the buttons enabled. Valid until the next reset.
HWND StandinCreateDialog(void);

// Everything on the machine a program could change, by name: "key <path>"
// and "value <path>\\<name>" (bytes: the type, a colon, the data) for the
// registry below HKEY_CURRENT_USER, "folder X:\\..." and "file X:\\..."
// (bytes: the content) for the drives.
typedef std::map<std::string, std::string> StandinMachineState;
StandinMachineState StandinSnapshot(void);

// Registry handles opened and not yet closed.
int StandinOpenKeyCount(void);

// COM: CoInitialize calls that succeeded minus CoUninitialize calls, and
// ShellLink objects not yet released.
int StandinComInitDepth(void);
int StandinComObjectsAlive(void);
// CoUninitialize calls made without a matching CoInitialize.
int StandinComUnbalanced(void);

#endif
