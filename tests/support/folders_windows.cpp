// Test helpers that need what only Windows itself has: folders enumerated
// and deleted without ever following a link.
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

static BOOL DeleteTree(const std::wstring &folder, std::wstring *stayed);

// Whether the entry at path is itself what the name reaches, not a link's
// target. Under Wine 8 a Unix symbolic link to a file has neither the
// reparse attribute nor a reparse tag (measured: GetFileAttributesW,
// FindFirstFileW and NtQueryInformationFile's FileAttributeTagInformation
// all give a plain file), and DeleteFileW on it removes the target's data.
// What tells it apart there is the final path of a handle to it: Wine opens
// the target even with FILE_FLAG_OPEN_REPARSE_POINT and names it (Z:\...).
// On Windows that flag opens the link itself, so the final path is the
// entry's own. Anything that cannot be told is taken as a link.
static BOOL ReachedDirectly(const std::wstring &path)
{
    wchar_t full[MAX_PATH], longPath[MAX_PATH], final[MAX_PATH + 8];
    DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, full, NULL);
    if (length == 0 || length >= MAX_PATH)
        return FALSE;
    length = GetLongPathNameW(full, longPath, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return FALSE;
    HANDLE hFile = CreateFileW(full, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               NULL, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    length = GetFinalPathNameByHandleW(hFile, final, MAX_PATH + 8, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(hFile);
    if (length == 0 || length >= MAX_PATH + 8)
        return FALSE;
    std::wstring named = final;
    if (named.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        named = L"\\" + named.substr(7);
    else if (named.compare(0, 4, L"\\\\?\\") == 0)
        named = named.substr(4);
    return lstrcmpiW(named.c_str(), longPath) == 0;
}

BOOL IsReachedDirectly(LPCSTR path)
{
    return ReachedDirectly(Wide(path));
}

// The first entry that stayed, named for the reader, and its error kept.
static BOOL Stayed(const std::wstring &path, std::wstring *stayed)
{
    DWORD error = GetLastError();
    if (stayed->empty())
        *stayed = path;
    SetLastError(error);
    return FALSE;
}

// A junction or a symbolic link is removed as the link it is, never
// entered: RemoveDirectoryW on a directory link and DeleteFileW on a file
// link remove the link and leave its target alone. The directory bit alone
// would take a link to a folder for a folder of our own.
static BOOL RemoveEntry(const std::wstring &path, DWORD attributes, std::wstring *stayed)
{
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str()))
            return TRUE;
        return Stayed(path, stayed);
    }
    // A link with no reparse attribute (Wine's Unix links) is left alone.
    if (!ReachedDirectly(path)) {
        SetLastError(ERROR_CANT_RESOLVE_FILENAME);
        return Stayed(path, stayed);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return DeleteTree(path, stayed);
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileW(path.c_str()) || Stayed(path, stayed);
}

static BOOL DeleteContents(const std::wstring &folder, const std::wstring &keep, std::wstring *stayed)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND || Stayed(folder, stayed);
    DWORD error = ERROR_SUCCESS;
    do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L".." || (!keep.empty() && !lstrcmpiW(name.c_str(), keep.c_str())))
            continue;
        if (!RemoveEntry(folder + L"\\" + name, found.dwFileAttributes, stayed) && error == ERROR_SUCCESS)
            error = GetLastError();
    } while (FindNextFileW(search, &found));
    FindClose(search);
    // The error of the first entry that stayed, not the search's end.
    SetLastError(error);
    return error == ERROR_SUCCESS;
}

// A folder RemoveEntry has found to be itself.
static BOOL DeleteTree(const std::wstring &folder, std::wstring *stayed)
{
    if (!DeleteContents(folder, L"", stayed))
        return FALSE;
    return RemoveDirectoryW(folder.c_str()) || Stayed(folder, stayed);
}

// The first entry that stayed in the ANSI code page, for a message.
static void NameStayed(const std::wstring &stayed, std::string *name)
{
    if (!name)
        return;
    DWORD error = GetLastError();
    int length = WideCharToMultiByte(CP_ACP, 0, stayed.c_str(), -1, NULL, 0, NULL, NULL);
    name->assign(length > 0 ? length : 1, '\0');
    if (length > 0)
        WideCharToMultiByte(CP_ACP, 0, stayed.c_str(), -1, &(*name)[0], length, NULL, NULL);
    name->resize(name->size() - 1);
    SetLastError(error);
}

BOOL DeleteFolderContents(LPCSTR folder, LPCSTR keep, std::string *stayed)
{
    std::wstring first;
    BOOL done = DeleteContents(Wide(folder), keep ? Wide(keep) : L"", &first);
    NameStayed(first, stayed);
    return done;
}

BOOL DeleteFolderTree(LPCSTR folder, std::string *stayed)
{
    std::wstring wide = Wide(folder), first;
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    BOOL done = RemoveEntry(wide, attributes, &first);
    NameStayed(first, stayed);
    return done;
}
