// Test helpers that need what only Windows itself has (folder enumeration).
#include "tests/support/machine.h"

// A junction or a symbolic link is removed as the link it is, never
// entered: RemoveDirectoryA on a directory link and DeleteFileA on a file
// link remove the link and leave its target alone. The directory bit alone
// would take a link to a folder for a folder of our own.
static BOOL RemoveEntry(LPCSTR path, DWORD attributes)
{
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            return RemoveDirectoryA(path);
        return DeleteFileA(path);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return DeleteFolderTree(path);
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    return DeleteFileA(path);
}

BOOL DeleteFolderContents(LPCSTR folder, LPCSTR keep)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(JoinForTest(folder, "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    DWORD error = ERROR_SUCCESS;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == ".." || (keep && !lstrcmpiA(name.c_str(), keep)))
            continue;
        if (!RemoveEntry(JoinForTest(folder, name).c_str(), found.dwFileAttributes) && error == ERROR_SUCCESS)
            error = GetLastError();
    } while (FindNextFileA(search, &found));
    FindClose(search);
    // The error of the first entry that stayed, not the search's end.
    SetLastError(error);
    return error == ERROR_SUCCESS;
}

BOOL DeleteFolderTree(LPCSTR folder)
{
    DWORD attributes = GetFileAttributesA(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return TRUE;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return RemoveEntry(folder, attributes);
    if (!DeleteFolderContents(folder, NULL))
        return FALSE;
    return RemoveDirectoryA(folder);
}
