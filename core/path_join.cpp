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
// own there (no best fit, no default character) and the result leaves room
// bytes of MAX_PATH free.
static PathForm SayExactly(LPCWSTR wide, LPSTR ansi, int room)
{
    BOOL usedDefault = FALSE;
    int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, ansi, MAX_PATH,
                                   NULL, &usedDefault);
    if (size == 0)
        return GetLastError() == ERROR_INSUFFICIENT_BUFFER ? FORM_UNSAYABLE : FORM_FAILED;
    // size counts the terminator.
    if (usedDefault || size - 1 + room >= MAX_PATH)
        return FORM_UNSAYABLE;
    return FORM_EXACT;
}

static BOOL SameBytes(LPCSTR a, LPCSTR b)
{
    while (*a != '\0' && *a == *b) {
        a++;
        b++;
    }
    return *a == *b;
}

// Two UTF-16 names of one folder as Windows compares them. Only ASCII
// letters are taken without case: any other difference counts as another
// folder, which refuses a form rather than taking a wrong one.
static BOOL SameWideName(LPCWSTR a, LPCWSTR b)
{
    for (;; a++, b++) {
        WCHAR x = (*a >= 'a' && *a <= 'z') ? (WCHAR)(*a - 'a' + 'A') : *a;
        WCHAR y = (*b >= 'a' && *b <= 'z') ? (WCHAR)(*b - 'a' + 'A') : *b;
        if (x != y)
            return FALSE;
        if (x == 0)
            return TRUE;
    }
}

PathForm GetExactShortPath(LPCWSTR wideFolder, LPSTR ansi, int room)
{
    // The folder and a backslash, in UTF-16 units.
    WCHAR asked[MAX_PATH + 1];
    int length = 0;
    while (wideFolder[length] != 0) {
        if (length >= MAX_PATH - 1)
            return FORM_UNSAYABLE;
        asked[length] = wideFolder[length];
        length++;
    }
    BOOL added = length == 0 || asked[length - 1] != '\\';
    if (added)
        asked[length++] = '\\';
    asked[length] = 0;

    WCHAR shortWide[MAX_PATH + 1];
    DWORD got = GetShortPathNameW(asked, shortWide, MAX_PATH + 1);
    if (got == 0 || got > MAX_PATH)
        return FORM_UNSAYABLE;
    WCHAR longWide[MAX_PATH + 1];
    DWORD back = GetLongPathNameW(shortWide, longWide, MAX_PATH + 1);
    if (back == 0 || back > MAX_PATH || !SameWideName(longWide, asked))
        return FORM_UNSAYABLE;
    if (added && got > 1 && shortWide[got - 1] == '\\')
        shortWide[got - 1] = 0;
    return SayExactly(shortWide, ansi, room) == FORM_EXACT ? FORM_EXACT : FORM_UNSAYABLE;
}

PathForm MakeExactAnsiPath(LPCWSTR wideFolder, LPSTR ansi, int room)
{
    char exact[MAX_PATH];
    PathForm form = SayExactly(wideFolder, exact, room);
    if (form == FORM_FAILED || (form == FORM_EXACT && SameBytes(exact, ansi)))
        return form;
    // An ANSI call that gave nothing for a name it could have given failed
    // for its own reasons.
    if (form == FORM_EXACT && ansi[0] == '\0')
        return FORM_FAILED;
    // The 8.3 form is the only other name of the same folder.
    return GetExactShortPath(wideFolder, ansi, room);
}
