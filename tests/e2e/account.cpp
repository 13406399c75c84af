// What the end-to-end driver may touch in the account: its marked working
// folder, what its scenarios make, and nothing the account had.
#include "tests/e2e/account.h"

#include <stdio.h>
#include <string.h>

#include <aclapi.h>
#include <sddl.h>

#include <string>

#include "tests/e2e/readback.h"
#include "tests/support/expected_texts.h"
#include "tests/support/machine.h"

// The file in the working folder that says it is the driver's.
static const char MarkName[] = "lq e2e driver.txt";
static const char MarkText[] =
    "e2e_driver.exe made this folder for its tests and deletes it, with everything in it, when they end.\r\n";
static const LPCSTR MenuKeys[2] = { ExpectedViewImageKey, ExpectedListImagesKey };

// An empty data folder found at the start: the tool leaves one after an
// undo, and the run puts it back at its end.
static BOOL emptyDataFolderFound;

BOOL Seam(LPCSTR fact)
{
    char seams[128];
    DWORD length = GetEnvironmentVariableA("LQ_E2E_SEAM", seams, sizeof(seams));
    if (!RunningUnderWine() || length == 0 || length >= sizeof(seams))
        return FALSE;
    for (char *word = strtok(seams, ", "); word != NULL; word = strtok(NULL, ", ")) {
        if (!lstrcmpA(word, fact))
            return TRUE;
    }
    return FALSE;
}

static std::string SidText(PSID sid)
{
    char *text = NULL;
    if (!ConvertSidToStringSidA(sid, &text))
        return "";
    std::string result = text;
    LocalFree(text);
    return result;
}

// The account the driver runs as, as a SID string; empty when the token
// won't say.
static std::string AccountSid(void)
{
    HANDLE hToken;
    union {
        TOKEN_USER user;
        BYTE bytes[256];
    } buffer;
    DWORD length = 0;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &hToken))
        return "";
    BOOL asked = GetTokenInformation(hToken, TokenUser, &buffer, sizeof(buffer), &length);
    CloseHandle(hToken);
    return asked ? SidText(buffer.user.User.Sid) : "";
}

static std::string FolderOwner(LPCSTR folder)
{
    PSID owner = NULL;
    PSECURITY_DESCRIPTOR descriptor = NULL;
    if (GetNamedSecurityInfoA((LPSTR)folder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, NULL, NULL,
                              NULL, &descriptor) != ERROR_SUCCESS)
        return "";
    std::string result = SidText(owner);
    LocalFree(descriptor);
    return result;
}

// C:\ lets every signed-in user make folders and change what is in them,
// and a folder made there inherits that: this one lets in only the account,
// the system and administrators, so no other user can put a link in it
// while a run deletes what it made.
static BOOL MakeTestRoot(const std::string &account, char *detail, int size)
{
    std::string rules = "D:P(A;OICI;FA;;;" + account + ")(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
    SECURITY_ATTRIBUTES attributes = { sizeof(attributes), NULL, FALSE };
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(rules.c_str(), SDDL_REVISION_1,
                                                              &attributes.lpSecurityDescriptor, NULL)) {
        snprintf(detail, size, "cannot make the access list %s (error %lu)", rules.c_str(), GetLastError());
        return FALSE;
    }
    // Made here or refused: a folder that appears meanwhile is someone else's.
    BOOL made = CreateDirectoryA(TestRoot, &attributes);
    DWORD error = GetLastError();
    LocalFree(attributes.lpSecurityDescriptor);
    if (!made) {
        snprintf(detail, size, "cannot make %s (error %lu)", TestRoot, error);
        return FALSE;
    }
    std::string mark = JoinForTest(TestRoot, MarkName);
    WriteFileBytes(mark.c_str(), MarkText);
    if (ReadFileBytes(mark.c_str()) != MarkText) {
        snprintf(detail, size, "cannot write %s", mark.c_str());
        RemoveDirectoryA(TestRoot);
        return FALSE;
    }
    snprintf(detail, size, "made %s, open to this account only", TestRoot);
    return TRUE;
}

BOOL ClaimTestRoot(char *detail, int size)
{
    std::string account = AccountSid();
    if (account.empty()) {
        snprintf(detail, size, "the token would not name this account (error %lu)", GetLastError());
        return FALSE;
    }
    DWORD attributes = GetFileAttributesA(TestRoot);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return MakeTestRoot(account, detail, size);
        snprintf(detail, size, "%s cannot be looked at (error %lu)", TestRoot, error);
        return FALSE;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        snprintf(detail, size, "%s is a link or junction to another folder", TestRoot);
        return FALSE;
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        snprintf(detail, size, "%s is a file", TestRoot);
        return FALSE;
    }
    std::string owner = Seam("foreign-owner") ? "S-1-5-18" : FolderOwner(TestRoot);
    if (owner != account) {
        snprintf(detail, size, "%s belongs to %s, not to this account (%s)", TestRoot,
                 owner.empty() ? "an owner that cannot be read" : owner.c_str(), account.c_str());
        return FALSE;
    }
    std::string mark = JoinForTest(TestRoot, MarkName);
    DWORD markAttributes = GetFileAttributesA(mark.c_str());
    if (markAttributes == INVALID_FILE_ATTRIBUTES ||
        (markAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ||
        ReadFileBytes(mark.c_str()) != MarkText) {
        snprintf(detail, size, "%s is a folder the driver did not make: it has no \"%s\" of the driver's", TestRoot,
                 MarkName);
        return FALSE;
    }
    snprintf(detail, size, "%s, made by a run before", TestRoot);
    return TRUE;
}

// Whether a removal that failed with error may succeed in a moment: a
// program that just ended may still hold its file, and a virus checker or
// Wine's menu builder reads a new file while it is there.
static BOOL HeldForAMoment(DWORD error, int *tries)
{
    if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) || ++*tries > 50)
        return FALSE;
    Sleep(100);
    return TRUE;
}

void ClearTestRoot(void)
{
    int tries = 0;
    while (!DeleteFolderContents(TestRoot, MarkName)) {
        DWORD error = GetLastError();
        if (!HeldForAMoment(error, &tries))
            FixtureFailed("cannot remove everything in %s (error %lu); a link there is removed as a link, or left",
                          TestRoot, error);
    }
}

void ReleaseTestRoot(void)
{
    if (!DeleteFolderTree(TestRoot))
        printf("e2e: %s could not be removed (error %lu)\n", TestRoot, GetLastError());
}

static void DataFolder(LPSTR path)
{
    GetAppDataFolder(path);
    lstrcpyA(path, JoinForTest(path, "lorviq").c_str());
}

static void AddFound(std::string *list, const std::string &what)
{
    *list += list->empty() ? "" : "; ";
    *list += what;
}

BOOL FindAccountSetUp(char *found, int size)
{
    std::string list;
    char path[MAX_PATH];
    for (int i = 0; i < 2; i++) {
        if (RegKeyExists(MenuKeys[i]))
            AddFound(&list, std::string("the context-menu entry HKCU\\") + MenuKeys[i]);
    }
    GetShortcutPath(path);
    if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
        AddFound(&list, std::string("the Send To shortcut ") + path);

    DataFolder(path);
    DWORD attributes = GetFileAttributesA(path);
    emptyDataFolderFound = FALSE;
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // nothing there
    } else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        AddFound(&list, std::string("the data folder ") + path + ", a link");
    } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        AddFound(&list, std::string("a file ") + path + " where the data folder goes");
    } else {
        std::string names;
        WIN32_FIND_DATAA entry;
        HANDLE search = FindFirstFileA(JoinForTest(path, "*").c_str(), &entry);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                if (lstrcmpA(entry.cFileName, ".") && lstrcmpA(entry.cFileName, ".."))
                    names += std::string(names.empty() ? "" : ", ") + entry.cFileName;
            } while (FindNextFileA(search, &entry));
            FindClose(search);
        }
        if (names.empty())
            emptyDataFolderFound = TRUE;
        else
            AddFound(&list, std::string("the data folder ") + path + " with " + names);
    }
    lstrcpynA(found, list.c_str(), size);
    return !list.empty();
}

void ResetAccount(void)
{
    char path[MAX_PATH];
    for (int i = 0; i < 2; i++) {
        RegDeleteKeyA(HKEY_CURRENT_USER, MenuKeys[i]);
        if (RunningUnderWine())
            DeleteRegTree(WineProgramKey(LoadOrderPrograms[i]).c_str());
    }
    GetShortcutPath(path);
    int tries = 0;
    while (!DeleteFileA(path)) {
        DWORD error = GetLastError();
        if (!IsFile(path))
            break;
        if (!HeldForAMoment(error, &tries))
            FixtureFailed("cannot delete %s (error %lu)", path, error);
    }
    // The data folder, or a file that a scenario put in its place.
    DataFolder(path);
    tries = 0;
    while (!DeleteFolderTree(path)) {
        DWORD error = GetLastError();
        if (!HeldForAMoment(error, &tries))
            FixtureFailed("cannot delete %s (error %lu)", path, error);
    }
}

void ResetUser(void)
{
    ResetAccount();
    ClearTestRoot();
}

void LeaveAccountAsFound(void)
{
    char path[MAX_PATH];
    if (!emptyDataFolderFound)
        return;
    DataFolder(path);
    MakeFolders(path);
    if (!IsFolder(path))
        printf("e2e: the empty data folder %s could not be made again (error %lu)\n", path, GetLastError());
}
