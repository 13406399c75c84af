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

static BOOL DeleteTree(const std::wstring &folder, const std::wstring &last, std::wstring *stayed);

// A path as the file system keeps it: full, long and with the \\?\ prefix,
// so that no call drops a final space or dot of a name, which the plain
// Win32 forms do ("sp " would name its sibling "sp"). Entries found in a
// folder are joined to it by their exact names. Empty when it cannot be
// told.
static std::wstring ExactPath(const std::wstring &path)
{
    wchar_t full[MAX_PATH], longPath[MAX_PATH];
    DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, full, NULL);
    if (length == 0 || length >= MAX_PATH)
        return L"";
    length = GetLongPathNameW(full, longPath, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return L"";
    if (longPath[0] == L'\\' && longPath[1] == L'\\')
        return std::wstring(L"\\\\?\\UNC\\") + (longPath + 2);
    return std::wstring(L"\\\\?\\") + longPath;
}

// A handle to the entry itself for its attributes (on Windows the link,
// not its target), whoever else has it open.
static HANDLE OpenEntry(const std::wstring &path)
{
    return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                       OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, NULL);
}

// Whether two exact paths name one file or folder: the same volume and
// file index.
static BOOL SameFile(const std::wstring &a, const std::wstring &b)
{
    BY_HANDLE_FILE_INFORMATION info[2];
    const std::wstring *paths[2] = { &a, &b };
    for (int i = 0; i < 2; i++) {
        HANDLE hFile = OpenEntry(*paths[i]);
        if (hFile == INVALID_HANDLE_VALUE)
            return FALSE;
        BOOL read = GetFileInformationByHandle(hFile, &info[i]);
        CloseHandle(hFile);
        if (!read)
            return FALSE;
    }
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
           info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

// The path with the final spaces and dots of each of its names dropped.
static std::wstring Trimmed(const std::wstring &path)
{
    std::wstring trimmed;
    for (size_t i = 0; i <= path.size(); i++) {
        if (i == path.size() || path[i] == L'\\') {
            while (!trimmed.empty() && (trimmed[trimmed.size() - 1] == L' ' || trimmed[trimmed.size() - 1] == L'.'))
                trimmed.resize(trimmed.size() - 1);
        }
        if (i < path.size())
            trimmed += path[i];
    }
    return trimmed;
}

// Whether the entry at the exact path is itself what the name reaches, not
// a link's target. Under Wine 8 a Unix symbolic link to a file has neither
// the reparse attribute nor a reparse tag (measured: GetFileAttributesW,
// FindFirstFileW and NtQueryInformationFile's FileAttributeTagInformation
// all give a plain file), and DeleteFileW on it removes the target's data;
// one to a folder has the reparse attribute, and RemoveDirectoryW on it
// removes an empty target. What tells either apart there is the final
// path of a handle to it: Wine opens the target even with
// FILE_FLAG_OPEN_REPARSE_POINT and names it (Z:\...). On Windows that flag
// opens the link itself, so the final path is the entry's own. Wine's final
// path drops the final spaces and dots of every name ("sp " gives ...\sp):
// such a path is the entry's own unless the name without them is another
// entry, the very one the handle reached. Anything that cannot be told is
// taken as a link.
static BOOL ReachedDirectly(const std::wstring &path)
{
    wchar_t final[MAX_PATH + 8];
    HANDLE hFile = OpenEntry(path);
    if (hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD length = GetFinalPathNameByHandleW(hFile, final, MAX_PATH + 8, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(hFile);
    if (length == 0 || length >= MAX_PATH + 8)
        return FALSE;
    if (!lstrcmpiW(final, path.c_str()))
        return TRUE;
    std::wstring trimmed = Trimmed(path);
    if (lstrcmpiW(final, trimmed.c_str()))
        return FALSE;
    size_t name = path.rfind(L'\\') + 1;
    std::wstring sibling = path.substr(0, name) + trimmed.substr(trimmed.rfind(L'\\') + 1);
    return sibling == path || !SameFile(path, sibling);
}

BOOL IsReachedDirectly(LPCSTR path)
{
    std::wstring exact = ExactPath(Wide(path));
    return !exact.empty() && ReachedDirectly(exact);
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

// Every entry is checked before anything is deleted: one whose final path
// is not its own (Wine's Unix links, to a file or a folder) is left, with
// ERROR_CANT_RESOLVE_FILENAME. A junction or a symbolic link that passes is
// removed as the link it is, never entered: RemoveDirectoryW on a
// directory link and DeleteFileW on a file link remove the link and leave
// its target alone. The directory bit alone would take a link to a folder
// for a folder of our own. In a folder of our own, the entry named last
// (if any) goes only once everything else has.
static BOOL RemoveEntry(const std::wstring &path, DWORD attributes, const std::wstring &last, std::wstring *stayed)
{
    if (!ReachedDirectly(path)) {
        SetLastError(ERROR_CANT_RESOLVE_FILENAME);
        return Stayed(path, stayed);
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str()))
            return TRUE;
        return Stayed(path, stayed);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return DeleteTree(path, last, stayed);
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileW(path.c_str()) || Stayed(path, stayed);
}

// Everything in the exact folder but the entry named keep (matched by its
// whole name).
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
        if (!RemoveEntry(folder + L"\\" + name, found.dwFileAttributes, L"", stayed) && error == ERROR_SUCCESS)
            error = GetLastError();
    } while (FindNextFileW(search, &found));
    FindClose(search);
    // The error of the first entry that stayed, not the search's end.
    SetLastError(error);
    return error == ERROR_SUCCESS;
}

// A folder RemoveEntry has found to be itself: should anything in it stay,
// the entry last stays too, and says still whose the folder is.
static BOOL DeleteTree(const std::wstring &folder, const std::wstring &last, std::wstring *stayed)
{
    if (!DeleteContents(folder, last, stayed))
        return FALSE;
    if (!last.empty()) {
        std::wstring path = folder + L"\\" + last;
        DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !RemoveEntry(path, attributes, L"", stayed))
            return FALSE;
    }
    return RemoveDirectoryW(folder.c_str()) || Stayed(folder, stayed);
}

// The first entry that stayed in the ANSI code page, for a message, in its
// plain form (without \\?\).
static void NameStayed(std::wstring stayed, std::string *name)
{
    if (!name)
        return;
    DWORD error = GetLastError();
    if (stayed.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        stayed = L"\\" + stayed.substr(7);
    else if (stayed.compare(0, 4, L"\\\\?\\") == 0)
        stayed = stayed.substr(4);
    int length = WideCharToMultiByte(CP_ACP, 0, stayed.c_str(), -1, NULL, 0, NULL, NULL);
    name->assign(length > 0 ? length : 1, '\0');
    if (length > 0)
        WideCharToMultiByte(CP_ACP, 0, stayed.c_str(), -1, &(*name)[0], length, NULL, NULL);
    name->resize(name->size() - 1);
    SetLastError(error);
}

// A folder given by its caller, exact; empty, with ERROR_CANT_RESOLVE_FILENAME
// when it is not reached directly.
static std::wstring ExactFolder(const std::wstring &folder)
{
    std::wstring exact = ExactPath(folder);
    if (!exact.empty() && !ReachedDirectly(exact)) {
        SetLastError(ERROR_CANT_RESOLVE_FILENAME);
        exact.clear();
    }
    return exact;
}

BOOL DeleteFolderContents(LPCSTR folder, LPCSTR keep, std::string *stayed)
{
    std::wstring wide = Wide(folder), exact = ExactFolder(wide), first;
    BOOL done = exact.empty() ? Stayed(wide, &first) : DeleteContents(exact, keep ? Wide(keep) : L"", &first);
    NameStayed(first, stayed);
    return done;
}

static BOOL DeleteFolder(LPCSTR folder, LPCSTR last, std::string *stayed)
{
    std::wstring wide = Wide(folder), first;
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    std::wstring exact = ExactPath(wide);
    BOOL done = exact.empty() ? Stayed(wide, &first) : RemoveEntry(exact, attributes, last ? Wide(last) : L"", &first);
    NameStayed(first, stayed);
    return done;
}

BOOL DeleteFolderTree(LPCSTR folder, std::string *stayed)
{
    return DeleteFolder(folder, NULL, stayed);
}

BOOL DeleteMarkedFolder(LPCSTR folder, LPCSTR mark, std::string *stayed)
{
    return DeleteFolder(folder, mark, stayed);
}
