// Test helpers that need what only Windows itself has (folder enumeration).
#include "tests/support/machine.h"

#include <string>

// What is found in a folder is named and removed in UTF-16: the ANSI calls
// would give a name the code page lacks in its best fit, in which a yen
// sign becomes a backslash and x¥..¥y names a folder elsewhere.
static std::wstring Wide(LPCSTR text)
{
    int length = MultiByteToWideChar(CP_ACP, 0, text, -1, NULL, 0);
    std::wstring wide(length > 0 ? length : 1, L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], length);
    wide.resize(wide.size() - 1);
    return wide;
}

static BOOL DeleteTree(const std::wstring &folder, DWORD attributes);

// A junction or a symbolic link is removed as the link it is, never
// entered: RemoveDirectoryW on a directory link and DeleteFileW on a file
// link remove the link and leave its target alone. The directory bit alone
// would take a link to a folder for a folder of our own.
static BOOL RemoveEntry(const std::wstring &path, DWORD attributes)
{
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            return RemoveDirectoryW(path.c_str());
        return DeleteFileW(path.c_str());
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return DeleteTree(path, attributes);
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileW(path.c_str());
}

static BOOL DeleteContents(const std::wstring &folder, const std::wstring &keep)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    DWORD error = ERROR_SUCCESS;
    do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L".." || (!keep.empty() && !lstrcmpiW(name.c_str(), keep.c_str())))
            continue;
        if (!RemoveEntry(folder + L"\\" + name, found.dwFileAttributes) && error == ERROR_SUCCESS)
            error = GetLastError();
    } while (FindNextFileW(search, &found));
    FindClose(search);
    // The error of the first entry that stayed, not the search's end.
    SetLastError(error);
    return error == ERROR_SUCCESS;
}

static BOOL DeleteTree(const std::wstring &folder, DWORD attributes)
{
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return RemoveEntry(folder, attributes);
    if (!DeleteContents(folder, L""))
        return FALSE;
    return RemoveDirectoryW(folder.c_str());
}

BOOL DeleteFolderContents(LPCSTR folder, LPCSTR keep)
{
    return DeleteContents(Wide(folder), keep ? Wide(keep) : L"");
}

BOOL DeleteFolderTree(LPCSTR folder)
{
    std::wstring wide = Wide(folder);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    return DeleteTree(wide, attributes);
}
