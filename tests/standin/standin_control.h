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
// Gives the existing file or folder longPath the 8.3 alias shortName.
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
// StandinClearAsked: every call of the stand-in's Windows API. Each
// argument is kept under its name in the call's documentation; an argument
// a call does not have stays 0, NULL or empty. Strings are kept as the
// bytes given (NULL reads as ""), UTF-16 ones in UTF-8; a size the call
// reads through a pointer (*lpcbData) is kept as its value, under the name
// without "lp" (cbData); output buffers are not kept; another pointer
// argument is kept as given, to be compared with NULL only.
struct StandinCall {
    std::string name;        // "RegOpenKeyExA", "IPersistFile::Save", "fopen", ...
    UINT errorMode;          // the process error mode the call ran under
    StandinFailing failing;  // how a test could make it fail
    BOOL failed;             // TRUE when a test's fault made it fail

    // Registry. hKey is the key the handle stands for, as its path below
    // HKEY_CURRENT_USER: "" for HKEY_CURRENT_USER itself, "(no key)" for a
    // handle that is not open.
    std::string hKey;         // every Reg... call
    std::string lpSubKey;     // RegOpenKeyExA, RegCreateKeyExA, RegDeleteKeyA
    DWORD ulOptions;          // RegOpenKeyExA
    DWORD Reserved;           // RegCreateKeyExA, RegSetValueExA
    LPSTR lpClass;            // RegCreateKeyExA, RegEnumKeyExA
    DWORD dwOptions;          // RegCreateKeyExA
    REGSAM samDesired;        // RegOpenKeyExA, RegCreateKeyExA
    const SECURITY_ATTRIBUTES *lpSecurityAttributes;  // RegCreateKeyExA,
                                                      // CreateDirectoryA
    std::string lpValueName;  // RegSetValueExA and W, RegQueryValueExA
                              // and W: "" is the default value
    LPDWORD lpReserved;       // RegQueryValueExA, RegEnumValueA, RegEnumKeyExA
    DWORD dwType;             // RegSetValueExA
    std::string lpData;       // RegSetValueExA: the cbData bytes given
    DWORD cbData;             // RegSetValueExA; RegQueryValueExA and
                              // RegEnumValueA: *lpcbData, the buffer's size
    DWORD dwIndex;            // RegEnumValueA, RegEnumKeyExA
    DWORD cchValueName;       // RegEnumValueA: *lpcchValueName
    DWORD cchName;            // RegEnumKeyExA: *lpcchName
    DWORD cchClass;           // RegEnumKeyExA: *lpcchClass (0 for NULL)

    // Paths and files.
    HMODULE hModule;          // GetModuleFileNameA and W
    DWORD nSize;              // GetModuleFileNameA and W
    std::string pszPath;      // PathRemoveFileSpecA, PathAppendA (as it was
                              // before), PathFileExistsA
    std::string pszMore;      // PathAppendA
    std::string lpszLongPath; // GetShortPathNameA and W
    DWORD cchBuffer;          // GetShortPathNameA and W
    DWORD nBufferLength;      // GetCurrentDirectoryA and W
    std::string lpPathName;   // SetCurrentDirectoryA, CreateDirectoryA,
                              // RemoveDirectoryA
    std::string lpFileName;   // DeleteFileA, GetFileAttributesA,
                              // SetFileAttributesA
    DWORD dwFileAttributes;   // SetFileAttributesA
    int csidl;                // SHGetSpecialFolderPathA and W
    BOOL fCreate;             // SHGetSpecialFolderPathA and W
    std::string filename;     // fopen
    std::string mode;         // fopen
    std::string format;       // fprintf
    DWORD nNumberOfBytesToWrite;  // WriteFile: what text-mode output hands
                                  // the file in one go

    // Text.
    UINT CodePage;               // MultiByteToWideChar, WideCharToMultiByte
    DWORD dwFlags;               // MultiByteToWideChar, WideCharToMultiByte
    std::string lpMultiByteStr;  // MultiByteToWideChar: its cbMultiByte
                                 // bytes, or up to the terminator for -1
    int cbMultiByte;             // MultiByteToWideChar, WideCharToMultiByte
    int cchWideChar;             // MultiByteToWideChar, WideCharToMultiByte
    std::string lpWideCharStr;   // WideCharToMultiByte: its cchWideChar
                                 // units, or up to the terminator for -1
    LPCSTR lpDefaultChar;        // WideCharToMultiByte
    LPBOOL lpUsedDefaultChar;    // WideCharToMultiByte
    BYTE TestChar;               // IsDBCSLeadByte
    std::string lpString1;       // lstrcatA: what the buffer held before
    std::string lpString2;       // lstrcpyA, lstrcatA
    std::string lpString;        // lstrlenA

    // COM and the ShellLink object.
    LPVOID pvReserved;         // CoInitialize
    CLSID rclsid;              // CoCreateInstance
    IID riid;                  // CoCreateInstance, IUnknown::QueryInterface
    LPUNKNOWN pUnkOuter;       // CoCreateInstance
    DWORD dwClsContext;        // CoCreateInstance
    std::string pszFile;       // IShellLinkA::SetPath
    std::string pszName;       // IShellLinkA::SetDescription
    int cch;                   // IShellLinkA::GetPath, GetDescription,
                               // GetWorkingDirectory, GetArguments
    WIN32_FIND_DATAA *pfd;     // IShellLinkA::GetPath
    DWORD fFlags;              // IShellLinkA::GetPath
    std::string pszFileName;   // IPersistFile::Save and Load, in the ANSI
                               // code page
    BOOL fRemember;            // IPersistFile::Save
    DWORD dwMode;              // IPersistFile::Load

    // Dialog.
    HWND hDlg;        // GetDlgItem, IsDlgButtonChecked, CheckDlgButton
    int nIDDlgItem;   // GetDlgItem
    int nIDButton;    // IsDlgButtonChecked, CheckDlgButton
    UINT uCheck;      // CheckDlgButton
    HWND hWnd;        // SendMessageA, EnableWindow, IsWindowEnabled,
                      // MessageBoxA
    UINT Msg;         // SendMessageA
    WPARAM wParam;    // SendMessageA
    LPARAM lParam;    // SendMessageA
    BOOL bEnable;     // EnableWindow
    std::string lpText;     // MessageBoxA
    std::string lpCaption;  // MessageBoxA
    UINT uType;             // MessageBoxA

    // Errors.
    UINT uMode;       // SetErrorMode
    DWORD dwErrCode;  // SetLastError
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

// A dialog with check boxes 1000 to 1002 (all clear) and the buttons IDOK
// and IDCANCEL (enabled). Valid until the next reset.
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
