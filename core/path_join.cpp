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

PathState LookAtPath(LPCSTR path)
{
    DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PATH_FOLDER : PATH_FILE;
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return PATH_MISSING;
    return PATH_UNREADABLE;
}

BOOL AppendToPath(LPSTR path, LPCSTR text)
{
    if (lstrlenA(path) + lstrlenA(text) >= MAX_PATH)
        return FALSE;
    lstrcatA(path, text);
    return TRUE;
}
