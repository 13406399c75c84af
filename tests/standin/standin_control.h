// What a test can do to the stand-in beyond the Windows API: set the
// machine's facts, make calls fail, and read what the program showed.
#ifndef LQ_TESTS_STANDIN_STANDIN_CONTROL_H
#define LQ_TESTS_STANDIN_STANDIN_CONTROL_H

#include <map>
#include <string>

#include "tests/standin/standin.h"

// The byte a failing call leaves in its output buffers.
enum { STANDIN_POISON = 0xBD };

// A fresh machine: a new temporary folder behind every drive letter, an
// empty registry, code page 1252, no module name, no application-data
// folder, current directory "C:\", no faults, empty logs. StandinCleanup
// removes the temporary folder.
void StandinReset(void);
void StandinCleanup(void);

void StandinSetModuleFileName(LPCSTR path);
void StandinSetAppDataFolder(LPCSTR path);  // NULL: SHGetSpecialFolderPathA fails
void StandinSetCodePage(UINT codePage);     // 932 or 1252
// Gives the existing file or folder longPath the 8.3 alias shortName.
void StandinSetShortName(LPCSTR longPath, LPCSTR shortName);

// Calls, in the order made since the last reset or StandinClearCallLog.
int StandinCallCount(void);
LPCSTR StandinCallName(int index);
void StandinClearCallLog(void);

// What each call was asked, in the order made since the last reset or
// StandinClearCallLog: every call of the stand-in, also those the call log
// leaves out (the dialog's controls, SetErrorMode). A field a call does not
// have stays 0 or empty.
struct StandinCall {
    std::string name;
    std::string subject;    // key path below HKEY_CURRENT_USER, file path,
                            // the string converted, a message's text
    std::string valueName;  // RegSetValueExA, RegQueryValueExA: "" is the
                            // default; fopen: the mode
    std::string data;       // RegSetValueExA: the bytes given, size as given
    DWORD access;    // RegOpenKeyExA, RegCreateKeyExA: the REGSAM asked for
    DWORD options;   // RegCreateKeyExA options; RegOpenKeyExA options;
                     // SHGetSpecialFolderPathA create; IPersistFile::Save
                     // remember; EnableWindow enable; SetErrorMode mode
    DWORD type;      // RegSetValueExA value type; MessageBoxA type;
                     // SendMessageA message
    DWORD size;      // RegSetValueExA data size; the buffer size of
                     // RegQueryValueExA, GetModuleFileNameA,
                     // GetShortPathNameA, GetCurrentDirectoryA,
                     // MultiByteToWideChar (its wideSize)
    DWORD flags;     // SHGetSpecialFolderPathA CSIDL; CoCreateInstance
                     // CLSCTX; MultiByteToWideChar code page; the control
                     // id of EnableWindow, SendMessageA and CheckDlgButton
    LONG count;      // MultiByteToWideChar mbSize; SendMessageA wParam;
                     // CheckDlgButton state; RegCreateKeyExA and
                     // RegSetValueExA reserved
    BOOL extra;      // an optional argument given that the tool leaves out:
                     // a key class or security attributes, a module handle,
                     // MultiByteToWideChar flags, an outer object
    UINT errorMode;  // the process error mode the call ran under
};
int StandinAskedCount(void);
const StandinCall *StandinAskedAt(int index);
// The process error mode now (SetErrorMode's state; 0 after a reset).
UINT StandinErrorMode(void);
// The value's bytes exactly as stored, with its type; FALSE when there is
// no such value. valueName NULL or "" is the default value.
BOOL StandinStoredValue(LPCSTR keyPath, LPCSTR valueName, DWORD *type,
                        std::string *data);

// Makes a call fail the way Windows fails it. occurrence counts the calls
// of that name made from now on, from 1; 0 fails every one. error, when not 0, replaces the
// call's usual failure code (a Win32 error, an HRESULT, or errno for the
// C runtime).
void StandinFailCall(LPCSTR name, int occurrence, DWORD error);
// Fails the call that will be logged at position index (from 0).
void StandinFailCallAt(int index);
void StandinClearFaults(void);
// How many calls were made to fail since the last reset.
int StandinFaultsHit(void);

// A dialog with check boxes 1000 to 1002 (all clear) and the buttons IDOK
// and IDCANCEL (enabled). Valid until the next reset.
HWND StandinCreateDialog(void);

struct StandinMessageBox {
    HWND owner;
    char text[512];
    char caption[256];
    UINT type;
};
int StandinMessageBoxCount(void);
const StandinMessageBox *StandinMessageBoxAt(int index);
void StandinClearMessageBoxes(void);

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
// The argument of the last IShellLinkA::SetPath, as the program gave it.
LPCSTR StandinLastLinkPathSet(void);

#endif
