// The stand-in Windows API the core is built against for the tests on Linux:
// the ANSI calls, types and constants the program uses, written from their
// documented behaviour. Calls only the tests make are in standin_test_calls.h.
//
// What it reproduces, per group (and what it leaves out):
// - Registry: one in-memory tree under HKEY_CURRENT_USER. Key and value names
//   compare case-insensitively; the null or empty value name is the default
//   value; data keeps its type and exact byte length (a REG_SZ is stored as
//   given, terminator or not). Handles carry their access rights and calls
//   outside them fail with ERROR_ACCESS_DENIED. RegDeleteKeyA refuses a key
//   with subkeys (ERROR_ACCESS_DENIED) and a missing key (ERROR_FILE_NOT_FOUND).
//   RegQueryValueExA gives ERROR_MORE_DATA and the needed size when the buffer
//   is short; a string stored without its terminator is read with one (the
//   size counts it), so what was stored is read with StandinStoredValue.
//   Not modelled: other root keys, security, volatile keys.
// - Paths and files: "X:\..." paths map onto a temporary folder per test;
//   components resolve case-insensitively and through 8.3 aliases (see
//   below). PathAppendA puts exactly one backslash between the parts (trail
//   bytes of the ANSI code page are not separators) and fails past MAX_PATH.
//   GetShortPathNameA and GetCurrentDirectoryA return the needed size,
//   terminator included, when the buffer is short; GetModuleFileNameA
//   truncates, terminates and returns nSize with ERROR_INSUFFICIENT_BUFFER.
//   FILE_ATTRIBUTE_READONLY is kept by the stand-in (the tests run as root,
//   whom file modes do not stop). fopen, fprintf and fclose reach the same
//   files; text mode writes "\n" as "\r\n". A name holding one of < > " | ? *
//   (or a colon past the drive) is refused with ERROR_INVALID_NAME by
//   GetFileAttributesA, DeleteFileA and CreateDirectoryA, and does not exist
//   for PathFileExistsA. Where a call reaches a file, "." and ".." are
//   resolved as Windows resolves them (".." at a drive's root stays there),
//   and GetShortPathNameA answers with them resolved; PathAppendA and
//   PathRemoveFileSpecA work on the text and leave them as they are. Not
//   modelled: UNC paths.
// - Shell: SHGetSpecialFolderPathA(CSIDL_APPDATA) gives the folder a test
//   sets; the module file name is set by a test too.
// - Names in UTF-16: the module file name, the current directory and the
//   application-data folder may be set in UTF-16, and a registry string
//   stored in UTF-16 (RegSetValueExW); a folder may have a UTF-16 name the
//   code page lacks. The W calls give the UTF-16 form; the A calls give it
//   converted with the code page's best fit, as Windows does, and a fact
//   set in ANSI is converted to UTF-16 for the W calls. Every file and
//   folder whose name is not an 8.3 name already (ASCII, eight and three,
//   case not looked at) has an 8.3 alias, however it was made, as Windows
//   makes one: spaces and all dots but the last dropped, capitals, "_" for
//   what an 8.3 name cannot hold (any character outside ASCII), six of the
//   base, "~" and the first free number in its folder, three of the
//   extension. A test may set another alias (one that names another entry
//   is a wrong one, which leads there), or none (as on a volume without
//   8.3 names). GetShortPathNameW answers as GetShortPathNameA, in UTF-16;
//   where a component has no 8.3 alias it gives the component as it was
//   given, as Windows does. GetLongPathNameW gives each component's long
//   name (a short one records its lpszShortPath as lpszLongPath). Spaces
//   and dots that end a path's last name are dropped, as Windows' path
//   rules drop them, unless a backslash follows.
// - Text: the ANSI code page is 1252 or 932 (set by a test); lead bytes and
//   MultiByteToWideChar follow it. WideCharToMultiByte converts to that
//   code page: a character with a form of its own there is converted
//   exactly (one that does not come back as itself has none); one without
//   becomes its best fit where a test set one and WC_NO_BEST_FIT_CHARS is
//   not given, else the default character '?' (lpDefaultChar is not
//   modelled), which sets *lpUsedDefaultChar.
// - COM: CoInitialize/CoUninitialize are counted; CoCreateInstance makes a
//   ShellLink object (IShellLinkA, IPersistFile) whose Save writes a link file
//   of the stand-in's own format holding target, description, arguments and
//   working directory, and whose Load reads it back. SetPath keeps the target
//   as a full path does, runs of backslashes made single.
// - Dialog: handles made by StandinCreateDialog hold the settings dialog's
//   check boxes and its buttons IDOK and IDCANCEL (the table of
//   tests/support/dialog_controls.h), with check and enabled states.
//   MessageBoxA and MessageBoxW return IDOK, as if the user pressed OK
//   (MessageBoxW's texts are recorded in UTF-8). DialogBoxParamA does not
//   run lpDialogFunc: it returns IDCANCEL, as if the dialog were closed at
//   once. LoadIconA gives one icon for any name; EndDialog does nothing.
// - Modules and the process: GetModuleHandleA knows the program's own
//   module (NULL) and kernel32.dll; GetProcAddress gives, of kernel32.dll,
//   SetDefaultDllDirectories (the stand-in's own, reached only this way,
//   recorded and failable as the others; a test fails GetProcAddress to
//   take it away, as from a Windows 7 without it) and nothing else.
//   SetDllDirectoryA changes no search, and LoadLibraryExA loads nothing:
//   any name gives one module handle. GetSystemDirectoryA gives the folder
//   a test sets ("C:\Windows\system32" after a reset), the needed size
//   with the terminator when the buffer is short. ExitProcess records its
//   code and returns, so that the test that ran the entry point goes on.
// - Errors: SetErrorMode keeps the process error mode (critical-error boxes
//   are never shown); every call records the mode it ran under.
// Every call is recorded with what the tests read of what it was asked,
// and a test can make it fail as Windows fails it unless it cannot fail:
// the table of calls in state.cpp says which (standin_control.h reads both).
#ifndef LQ_TESTS_STANDIN_STANDIN_H
#define LQ_TESTS_STANDIN_STANDIN_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <cstdio>

#define WINAPI
#define CALLBACK
#define STDMETHODCALLTYPE

typedef int BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef unsigned int UINT;
typedef int INT;
typedef char CHAR;
typedef char16_t WCHAR;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef int32_t HRESULT;
typedef DWORD REGSAM;
typedef BYTE *LPBYTE;
typedef DWORD *LPDWORD;
typedef BOOL *LPBOOL;
typedef void *LPVOID;
typedef char *LPSTR;
typedef const char *LPCSTR;
typedef WCHAR *LPWSTR;
typedef const WCHAR *LPCWSTR;
// A UTF-16 literal of the type the W calls take.
#define WIDE_TEXT(text) u##text
typedef WCHAR OLECHAR;
typedef OLECHAR *LPOLESTR;
typedef const OLECHAR *LPCOLESTR;

typedef struct HKEY__ *HKEY;
typedef HKEY *PHKEY;
typedef struct HWND__ *HWND;
typedef struct HINSTANCE__ *HINSTANCE;
typedef HINSTANCE HMODULE;
typedef void *HANDLE;
typedef struct HICON__ *HICON;
typedef INT_PTR (WINAPI *FARPROC)(void);
typedef INT_PTR (CALLBACK *DLGPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

typedef struct _WIN32_FIND_DATAA WIN32_FIND_DATAA;

typedef struct _GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
} GUID;
typedef GUID IID;
typedef GUID CLSID;
typedef const IID &REFIID;
typedef const CLSID &REFCLSID;

#define TRUE 1
#define FALSE 0
#define MAX_PATH 260

#define ERROR_SUCCESS              0L
#define ERROR_FILE_NOT_FOUND       2L
#define ERROR_PATH_NOT_FOUND       3L
#define ERROR_ACCESS_DENIED        5L
#define ERROR_INVALID_HANDLE       6L
#define ERROR_NOT_ENOUGH_MEMORY    8L
#define ERROR_WRITE_FAULT          29L
#define ERROR_INVALID_PARAMETER    87L
#define ERROR_DISK_FULL            112L
#define ERROR_BAD_NETPATH          53L
#define ERROR_BAD_DEV_TYPE         66L
#define ERROR_INSUFFICIENT_BUFFER  122L
#define ERROR_INVALID_NAME         123L
#define ERROR_NOT_READY            21L
#define ERROR_DIR_NOT_EMPTY        145L
#define ERROR_ALREADY_EXISTS       183L
#define ERROR_DIRECTORY            267L
#define ERROR_MORE_DATA            234L
#define ERROR_NO_MORE_ITEMS        259L
#define ERROR_MOD_NOT_FOUND        126L
#define ERROR_PROC_NOT_FOUND       127L
#define ERROR_KEY_DELETED          1018L
#define ERROR_CONTROL_ID_NOT_FOUND 1421L
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#define ERROR_INVALID_WINDOW_HANDLE 1400L

#define REG_NONE      0
#define REG_SZ        1
#define REG_EXPAND_SZ 2
#define REG_BINARY    3
#define REG_DWORD     4

#define KEY_QUERY_VALUE        0x0001
#define KEY_SET_VALUE          0x0002
#define KEY_CREATE_SUB_KEY     0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY             0x0010
#define KEY_CREATE_LINK        0x0020
#define KEY_READ               0x20019
#define KEY_WRITE              0x20006
#define KEY_ALL_ACCESS         0xF003F

#define REG_OPTION_NON_VOLATILE 0
#define REG_CREATED_NEW_KEY     1
#define REG_OPENED_EXISTING_KEY 2

#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))

#define FILE_ATTRIBUTE_READONLY  0x01
#define FILE_ATTRIBUTE_DIRECTORY 0x10
#define FILE_ATTRIBUTE_NORMAL    0x80
#define INVALID_FILE_ATTRIBUTES  ((DWORD)-1)

#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008
#define LOAD_LIBRARY_SEARCH_SYSTEM32  0x00000800
#define SW_SHOWDEFAULT 10

#define CSIDL_APPDATA 0x001a
#define SEM_FAILCRITICALERRORS 0x0001
#define SEM_NOOPENFILEERRORBOX 0x8000
#define CP_ACP 0
#define WC_NO_BEST_FIT_CHARS 0x00000400

#define S_OK    ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_FAIL              ((HRESULT)0x80004005)
#define E_NOINTERFACE       ((HRESULT)0x80004002)
#define E_POINTER           ((HRESULT)0x80004003)
#define E_INVALIDARG        ((HRESULT)0x80070057)
#define E_OUTOFMEMORY       ((HRESULT)0x8007000E)
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154)
#define CO_E_NOTINITIALIZED ((HRESULT)0x800401F0)
#define RPC_E_CHANGED_MODE  ((HRESULT)0x80010106)
#define STG_E_ACCESSDENIED  ((HRESULT)0x80030005)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#define HRESULT_FROM_WIN32(e) \
    ((HRESULT)(e) <= 0 ? (HRESULT)(e) : (HRESULT)(((e) & 0xFFFF) | 0x80070000))

#define CLSCTX_INPROC_SERVER 0x1

#define BST_UNCHECKED 0
#define BST_CHECKED   1
#define BM_GETCHECK   0x00F0
#define BM_SETCHECK   0x00F1
#define WM_SETICON    0x0080
#define WM_INITDIALOG 0x0110
#define WM_COMMAND    0x0111
#define ICON_BIG      1
#define MAKEINTRESOURCEA(i) ((LPSTR)(ULONG_PTR)(WORD)(i))
#define LOWORD(l) ((WORD)((ULONG_PTR)(l) & 0xFFFF))

#define IDOK     1
#define IDCANCEL 2
#define MB_OK              0x00000000L
#define MB_ICONERROR       0x00000010L
#define MB_ICONWARNING     0x00000030L
#define MB_ICONINFORMATION 0x00000040L


// Errors
DWORD GetLastError(void);
void SetLastError(DWORD dwErrCode);
UINT SetErrorMode(UINT uMode);

// Modules and the process
HMODULE GetModuleHandleA(LPCSTR lpModuleName);
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
BOOL SetDllDirectoryA(LPCSTR lpPathName);
UINT GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize);
HMODULE LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
LPSTR GetCommandLineA(void);
void ExitProcess(UINT uExitCode);

// Registry
LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                   PHKEY phkResult);
LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass,
                     DWORD dwOptions, REGSAM samDesired,
                     const SECURITY_ATTRIBUTES *lpSecurityAttributes, PHKEY phkResult,
                     LPDWORD lpdwDisposition);
LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey);
LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType,
                    const BYTE *lpData, DWORD cbData);
LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved,
                      LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
LONG RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved,
                      LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
LONG RegCloseKey(HKEY hKey);

// Paths and files
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
BOOL PathRemoveFileSpecA(LPSTR pszPath);
BOOL PathAppendA(LPSTR pszPath, LPCSTR pszMore);
BOOL PathFileExistsA(LPCSTR pszPath);
DWORD GetShortPathNameA(LPCSTR lpszLongPath, LPSTR lpszShortPath, DWORD cchBuffer);
DWORD GetShortPathNameW(LPCWSTR lpszLongPath, LPWSTR lpszShortPath, DWORD cchBuffer);
DWORD GetLongPathNameW(LPCWSTR lpszShortPath, LPWSTR lpszLongPath, DWORD cchBuffer);
DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);
DWORD GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer);
BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
BOOL DeleteFileA(LPCSTR lpFileName);
DWORD GetFileAttributesA(LPCSTR lpFileName);
LPSTR lstrcpyA(LPSTR lpString1, LPCSTR lpString2);
LPSTR lstrcatA(LPSTR lpString1, LPCSTR lpString2);
int lstrlenA(LPCSTR lpString);

// Shell folders
BOOL SHGetSpecialFolderPathA(HWND hwnd, LPSTR pszPath, int csidl, BOOL fCreate);
BOOL SHGetSpecialFolderPathW(HWND hwnd, LPWSTR pszPath, int csidl, BOOL fCreate);

// Text
UINT GetACP(void);
BOOL IsDBCSLeadByte(BYTE TestChar);
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr,
                        int cbMultiByte, LPWSTR lpWideCharStr, int cchWideChar);
int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr,
                        int cchWideChar, LPSTR lpMultiByteStr, int cbMultiByte,
                        LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar);

// COM and the ShellLink object. The interfaces are whole, as the object
// implements them; the program calls only SetDescription, SetPath and Save:
// the getters and Load are there for the tests' reader of shortcuts.
struct IUnknown {
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppvObject) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef(void) = 0;
    virtual ULONG STDMETHODCALLTYPE Release(void) = 0;
};
typedef IUnknown *LPUNKNOWN;

struct IShellLinkA : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetPath(LPSTR pszFile, int cch,
                                              WIN32_FIND_DATAA *pfd,
                                              DWORD fFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDescription(LPSTR pszName, int cch) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDescription(LPCSTR pszName) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetWorkingDirectory(LPSTR pszDir, int cch) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetArguments(LPSTR pszArgs, int cch) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPath(LPCSTR pszFile) = 0;
};

struct IPersistFile : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE IsDirty(void) = 0;
    virtual HRESULT STDMETHODCALLTYPE Load(LPCOLESTR pszFileName, DWORD dwMode) = 0;
    virtual HRESULT STDMETHODCALLTYPE Save(LPCOLESTR pszFileName, BOOL fRemember) = 0;
};

extern const CLSID CLSID_ShellLink;
extern const IID IID_IUnknown;
extern const IID IID_IShellLinkA;
extern const IID IID_IPersistFile;

HRESULT CoInitialize(LPVOID pvReserved);
void CoUninitialize(void);
HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext,
                         REFIID riid, LPVOID *ppv);

// Dialog
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
UINT IsDlgButtonChecked(HWND hDlg, int nIDButton);
BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);
INT_PTR DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                        DLGPROC lpDialogFunc, LPARAM dwInitParam);
HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName);
BOOL EndDialog(HWND hDlg, INT_PTR nResult);

// The C runtime's file output, reaching the stand-in's files. Paths that
// are not "X:\..." Windows paths pass through to the host unchanged.
FILE *StandinFopen(const char *path, const char *mode);
int StandinFprintf(FILE *file, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
int StandinFclose(FILE *file);
#define fopen StandinFopen
#define fprintf StandinFprintf
#define fclose StandinFclose

#endif
