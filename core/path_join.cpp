// Room-checked path joins over byte strings in the ANSI code page.
#include "core/path_join.h"

LPCSTR NextAnsiChar(LPCSTR p)
{
    if (*p == '\0')
        return p;
    if (IsDBCSLeadByte((BYTE)*p) && p[1] != '\0')
        return p + 2;
    return p + 1;
}

BOOL EndsWithBackslash(LPCSTR path)
{
    LPCSTR last = NULL;
    for (LPCSTR p = path; *p != '\0'; p = NextAnsiChar(p))
        last = p;
    return last != NULL && NextAnsiChar(last) == last + 1 && *last == '\\';
}

BOOL CopyPath(LPSTR dest, LPCSTR src)
{
    if (lstrlenA(src) >= MAX_PATH)
        return FALSE;
    lstrcpyA(dest, src);
    return TRUE;
}

BOOL JoinPath(LPSTR path, LPCSTR more)
{
    // PathAppendA adds a backslash unless path is empty or already ends in
    // one; our parts are plain names, so none is dropped from more.
    int length = lstrlenA(path);
    int separator = (length > 0 && !EndsWithBackslash(path)) ? 1 : 0;
    if (length + separator + lstrlenA(more) >= MAX_PATH)
        return FALSE;
    return PathAppendA(path, more);
}

BOOL AppendToPath(LPSTR path, LPCSTR text)
{
    if (lstrlenA(path) + lstrlenA(text) >= MAX_PATH)
        return FALSE;
    lstrcatA(path, text);
    return TRUE;
}

// wide in the ANSI code page only where each character has a form of its
// own there: no best fit, no default character.
static PathForm SayExactly(LPCWSTR wide, LPSTR ansi)
{
    BOOL usedDefault = FALSE;
    if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, ansi, MAX_PATH,
                            NULL, &usedDefault) == 0)
        return FORM_FAILED;
    return usedDefault ? FORM_UNSAYABLE : FORM_EXACT;
}

static BOOL SameBytes(LPCSTR a, LPCSTR b)
{
    while (*a != '\0' && *a == *b) {
        a++;
        b++;
    }
    return *a == *b;
}

PathForm MakeExactAnsiPath(LPCWSTR wide, LPSTR ansi)
{
    char exact[MAX_PATH];
    PathForm form = SayExactly(wide, exact);
    if (form == FORM_FAILED || (form == FORM_EXACT && SameBytes(exact, ansi)))
        return form;

    // The 8.3 form is the only other name of the same folder; where the
    // volume makes none, Windows gives the long form back, which fails the
    // same check again.
    WCHAR shortWide[MAX_PATH];
    DWORD length = GetShortPathNameW(wide, shortWide, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return FORM_UNSAYABLE;
    return SayExactly(shortWide, ansi) == FORM_EXACT ? FORM_EXACT : FORM_UNSAYABLE;
}
