// Windows calls the stand-in has for the tests alone: the program makes none
// of them. The tests make them by their Windows names, so that the same test
// runs on the stand-in and on Windows; here they stay out of standin.h, the
// Windows the core sees. They are recorded as the calls there are.
#ifndef LQ_TESTS_STANDIN_STANDIN_TEST_CALLS_H
#define LQ_TESTS_STANDIN_STANDIN_TEST_CALLS_H

#include "tests/standin/standin.h"

// Readers: what the registry, the code page and a window hold now.
typedef struct _FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME, *PFILETIME;

// Values and subkeys in the order they were made, ERROR_NO_MORE_ITEMS past
// the last; lpftLastWriteTime is not filled in.
LONG RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                   LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
LONG RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName,
                   LPDWORD lpReserved, LPSTR lpClass, LPDWORD lpcchClass,
                   PFILETIME lpftLastWriteTime);
BOOL IsWindowEnabled(HWND hWnd);

// The mode IPersistFile::Load is given by the tests' reader of shortcuts.
#define STGM_READ 0x00000000L

// Fixture makers: the current directory the tool starts in, attributes the
// tool meets, folders taken away again.
BOOL SetCurrentDirectoryA(LPCSTR lpPathName);
// A string value kept in UTF-16, as other programs write one; the A reader
// gets it converted with the best fit.
LONG RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType,
                    const BYTE *lpData, DWORD cbData);
BOOL SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes);
BOOL RemoveDirectoryA(LPCSTR lpPathName);

#endif
