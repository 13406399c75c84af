// Test helpers over the Windows API; they run on the stand-in and on Windows.
#include "tests/support/machine.h"

#include <stdio.h>

// Binary mode keeps each CR LF as given, and an existing file is emptied first. A file that cannot
// be opened is passed over without a word to the caller.
void WriteFileBytes(LPCSTR path, const std::string &bytes)
{
    FILE *file = fopen(path, "wb");
    if (file == NULL)
        return;
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

// An empty file and one that cannot be opened both give an empty string; only exists, which may be
// NULL, tells them apart.
std::string ReadFileBytes(LPCSTR path, BOOL *exists)
{
    std::string bytes;
    FILE *file = fopen(path, "rb");
    if (exists != NULL)
        *exists = file != NULL;
    if (file == NULL)
        return bytes;
    char buffer[1024];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.append(buffer, n);
    fclose(file);
    return bytes;
}

// For C:\a\b this creates C:\a at the second backslash and C:\a\b after the loop. A folder that is
// already there only makes its call fail, which is ignored.
void MakeFolders(LPCSTR path)
{
    std::string sofar;
    for (const char *p = path; *p != '\0'; p++) {
        // A double-byte character is copied whole, since its second byte may be 0x5C (0x95 0x5C in
        // code page 932) and would be taken for a separator.
        if (IsDBCSLeadByte((BYTE)*p) && p[1] != '\0') {
            sofar += *p++;
            sofar += *p;
            continue;
        }
        // The size test skips the backslash after a bare drive such as C:, which is no folder to
        // create.
        if (*p == '\\' && sofar.size() > 2)
            CreateDirectoryA(sofar.c_str(), NULL);
        sofar += *p;
    }
    CreateDirectoryA(sofar.c_str(), NULL);
}

BOOL IsFolder(LPCSTR path)
{
    DWORD attributes = GetFileAttributesA(path);
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so a missing path must be
    // ruled out first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

BOOL IsFile(LPCSTR path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string JoinForTest(const std::string &folder, const std::string &name)
{
    if (!folder.empty() && folder.back() == '\\' && folder.size() == 3)
        return folder + name;
    return folder + "\\" + name;
}

// The bits of files choose which pages are written; with 0 only the folder is made. A file whose
// bit is not set is left as it was, not removed.
void MakeProductFolder(LPCSTR folder, int files)
{
    static const struct { int file; LPCSTR name; LPCSTR content; } Files[] = {
        { VIEW_PAGE, "lorviq.htm", "<html><body>view</body></html>\r\n" },
        { LIST_PAGE, "lorviq2.htm", "<html><body>list</body></html>\r\n" },
        { SEND_TO_SCRIPT, "lorviq3.wsf", "<job><script language=\"JScript\"></script></job>\r\n" },
    };
    MakeFolders(folder);
    for (const auto &f : Files) {
        if (files & f.file)
            WriteFileBytes(JoinForTest(folder, f.name).c_str(), f.content);
    }
}

// The data comes back as the raw stored bytes, with a string's terminating NUL if one was stored.
// A missing key, a missing value and data over 4096 bytes all leave exists FALSE.
RegRead ReadRegValue(LPCSTR keyPath, LPCSTR valueName)
{
    RegRead read = { FALSE, REG_NONE, std::string() };
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return read;
    BYTE data[4096];
    DWORD size = sizeof(data);
    DWORD type = REG_NONE;
    if (RegQueryValueExA(key, valueName, NULL, &type, data, &size) == ERROR_SUCCESS) {
        read.exists = TRUE;
        read.type = type;
        read.data.assign((const char *)data, size);
    }
    RegCloseKey(key);
    return read;
}

void WriteRegValue(LPCSTR keyPath, LPCSTR valueName, DWORD type, const std::string &data)
{
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath, 0, NULL, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, NULL, &key, NULL) != ERROR_SUCCESS)
        return;
    // The size is exactly that of data, so a string value has its terminating NUL only if the
    // caller put it in data.
    RegSetValueExA(key, valueName, 0, type, (const BYTE *)data.data(), (DWORD)data.size());
    RegCloseKey(key);
}

BOOL RegKeyExists(LPCSTR keyPath)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    RegCloseKey(key);
    return TRUE;
}

// Gives -1 when the key cannot be opened, which keeps that apart from 0 for a key without values.
int RegValueCount(LPCSTR keyPath)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return -1;
    int count = 0;
    for (;;) {
        char name[256];
        // The call overwrites nameSize with the length of the name, so it is set afresh each
        // round.
        DWORD nameSize = sizeof(name);
        if (RegEnumValueA(key, (DWORD)count, name, &nameSize, NULL, NULL, NULL, NULL) != ERROR_SUCCESS)
            break;
        count++;
    }
    RegCloseKey(key);
    return count;
}

void DeleteRegTree(LPCSTR keyPath)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    char name[256];
    DWORD size = sizeof(name);
    // Subkeys go first because RegDeleteKeyA refuses a key that still has some. Index 0 is asked
    // for each time, as deleting a subkey moves the next one down to it.
    while (RegEnumKeyExA(key, 0, name, &size, NULL, NULL, NULL, NULL) == ERROR_SUCCESS) {
        DeleteRegTree((std::string(keyPath) + "\\" + name).c_str());
        size = sizeof(name);
    }
    RegCloseKey(key);
    RegDeleteKeyA(HKEY_CURRENT_USER, keyPath);
}

void MakeRegKey(LPCSTR keyPath)
{
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath, 0, NULL, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, NULL, &key, NULL) == ERROR_SUCCESS)
        RegCloseKey(key);
}

// loaded turns TRUE once the file has been read as a link; a text whose getter fails stays empty.
LinkRead ReadShellLink(LPCSTR linkPath)
{
    LinkRead read = { FALSE, std::string(), std::string(), std::string(), std::string() };
    HRESULT initialized = CoInitialize(NULL);
    IShellLinkA *link = NULL;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER,
                                   IID_IShellLinkA, (LPVOID *)&link))) {
        IPersistFile *file = NULL;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, (void **)&file))) {
            WCHAR wide[MAX_PATH];
            if (MultiByteToWideChar(CP_ACP, 0, linkPath, -1, wide, MAX_PATH) > 0 &&
                SUCCEEDED(file->Load(wide, STGM_READ))) {
                char text[1024];
                read.loaded = TRUE;
                if (SUCCEEDED(link->GetPath(text, sizeof(text), NULL, 0)))
                    read.target = text;
                if (SUCCEEDED(link->GetDescription(text, sizeof(text))))
                    read.description = text;
                if (SUCCEEDED(link->GetArguments(text, sizeof(text))))
                    read.arguments = text;
                if (SUCCEEDED(link->GetWorkingDirectory(text, sizeof(text))))
                    read.workingDirectory = text;
            }
            file->Release();
        }
        link->Release();
    }
    // S_FALSE, for COM already initialized on this thread, also counts as success and needs its
    // CoUninitialize; a failed call must not be balanced. The interfaces are released before this
    // point.
    if (SUCCEEDED(initialized))
        CoUninitialize();
    return read;
}
