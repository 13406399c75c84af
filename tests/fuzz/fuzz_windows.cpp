// The Windows the fuzzer links: the one call EscapeScriptPath makes,
// IsDBCSLeadByte, answered for the code page the input picked. The other
// calls of path_join.cpp are there for the linker only: the escaping never
// reaches them.
#include <stdio.h>
#include <stdlib.h>

#include "tests/fuzz/fuzz_windows.h"

UINT FuzzCodePage = 932;

BOOL FuzzIsLeadByte(UINT codePage, BYTE c)
{
    return codePage == 932 && ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC));
}

BOOL IsDBCSLeadByte(BYTE TestChar)
{
    return FuzzIsLeadByte(FuzzCodePage, TestChar);
}

static void Unreachable(const char *call)
{
    // fputs: the stand-in's header takes fprintf for its own files.
    fputs("escape_fuzzer: ", stderr);
    fputs(call, stderr);
    fputs(" called; the escaping makes no such call\n", stderr);
    abort();
}

DWORD GetLastError(void) { Unreachable("GetLastError"); return 0; }
int lstrlenA(LPCSTR) { Unreachable("lstrlenA"); return 0; }
LPSTR lstrcpyA(LPSTR, LPCSTR) { Unreachable("lstrcpyA"); return NULL; }
LPSTR lstrcatA(LPSTR, LPCSTR) { Unreachable("lstrcatA"); return NULL; }
BOOL PathAppendA(LPSTR, LPCSTR) { Unreachable("PathAppendA"); return FALSE; }
DWORD GetShortPathNameW(LPCWSTR, LPWSTR, DWORD) { Unreachable("GetShortPathNameW"); return 0; }
DWORD GetLongPathNameW(LPCWSTR, LPWSTR, DWORD) { Unreachable("GetLongPathNameW"); return 0; }
int WideCharToMultiByte(UINT, DWORD, LPCWSTR, int, LPSTR, int, LPCSTR, LPBOOL)
{
    Unreachable("WideCharToMultiByte");
    return 0;
}
