// What the end-to-end driver may touch in the account: its marked working
// folder, what its scenarios make, and nothing the account had.
#include "tests/e2e/account.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <aclapi.h>
#include <sddl.h>
#include <tlhelp32.h>

#include <string>

#include "tests/e2e/fixtures.h"
#include "tests/e2e/readback.h"
#include "tests/support/expected_texts.h"
#include "tests/support/machine.h"

const char TestRoot[] = "C:\\lq e2e";

// The file in the working folder that says it is the driver's.
static const char MarkName[] = "lq e2e driver.txt";
static const char MarkText[] =
    "e2e_driver.exe made this folder for its tests and deletes it, with everything in it, when they end.\r\n";
static const LPCSTR MenuKeys[2] = { ExpectedViewImageKey, ExpectedListImagesKey };
// What the tool writes in each: the page in its folder, then the one-byte
// "contexts" mask.
static const struct {
    LPCSTR pageName;
    BYTE contexts;
} MenuValues[2] = { { "lorviq.htm", 0x32 }, { "lorviq2.htm", 0x7F } };
const char *const LoadOrderPrograms[2] = { "lq_setup.exe", "plant_control.exe" };

// An empty data folder found at the start: the tool leaves one after an
// undo, and the run puts it back at its end.
static BOOL emptyDataFolderFound;
// The working folder is the driver's (long form and 8.3 form), and whether
// this run made it.
static BOOL testRootClaimed, testRootMadeNow;
static char testRootShort[MAX_PATH];

// The seam named fact, or with prefix given, the text after the first
// seam that starts with it (in rest).
static BOOL FindSeam(LPCSTR fact, BOOL prefix, char *rest, int size)
{
    char seams[256];
    DWORD length = GetEnvironmentVariableA("LQ_E2E_SEAM", seams, sizeof(seams));
    if (!RunningUnderWine() || length == 0 || length >= sizeof(seams))
        return FALSE;
    int factLength = lstrlenA(fact);
    for (char *word = strtok(seams, ", "); word != NULL; word = strtok(NULL, ", ")) {
        if (prefix && !StrCmpNA(word, fact, factLength)) {
            lstrcpynA(rest, word + factLength, size);
            return TRUE;
        }
        if (!prefix && !lstrcmpA(word, fact))
            return TRUE;
    }
    return FALSE;
}

BOOL Seam(LPCSTR fact)
{
    return FindSeam(fact, FALSE, NULL, 0);
}

BOOL SeamWith(LPCSTR prefix, char *rest, int size)
{
    return FindSeam(prefix, TRUE, rest, size);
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
    testRootMadeNow = TRUE;
    return TRUE;
}

// A handle the driver keeps until it ends: the system closes it however
// the driver ends, and the next driver may then run.
static HANDLE driverMutex;

BOOL OnlyDriverRunning(char *detail, int size)
{
    // Global: the working folder is the machine's, whichever account runs.
    driverMutex = CreateMutexA(NULL, FALSE, "Global\\lq e2e driver");
    DWORD error = GetLastError();
    if (driverMutex == NULL && error != ERROR_ACCESS_DENIED) {
        snprintf(detail, size, "cannot make the mutex Global\\lq e2e driver (error %lu)", error);
        return FALSE;
    }
    // Another account's driver made it for that account alone.
    if (driverMutex == NULL || error == ERROR_ALREADY_EXISTS) {
        snprintf(detail, size, "another e2e_driver.exe is running a test on this machine");
        return FALSE;
    }
    snprintf(detail, size, "none other");
    return TRUE;
}

// The SID of the account next to account on the same machine or domain:
// the same prefix, the relative id after its own.
static std::string AnotherAccountOfThisMachine(const std::string &account)
{
    size_t dash = account.rfind('-');
    char rid[16];
    snprintf(rid, sizeof(rid), "%lu", strtoul(account.c_str() + dash + 1, NULL, 10) + 1);
    return account.substr(0, dash + 1) + rid;
}

static BOOL FindTestRoot(char *detail, int size)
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
    if (Seam("other-account-owner"))
        owner = AnotherAccountOfThisMachine(account);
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

BOOL ClaimTestRoot(char *detail, int size)
{
    testRootClaimed = FindTestRoot(detail, size);
    // What the tool writes holds the 8.3 form.
    DWORD length = testRootClaimed ? GetShortPathNameA(TestRoot, testRootShort, MAX_PATH) : 0;
    if (length == 0 || length >= MAX_PATH)
        lstrcpyA(testRootShort, TestRoot);
    return testRootClaimed;
}

// Whether path is inside the working folder the driver claimed, in either
// form, without a way out of it.
static BOOL InTestRoot(LPCSTR path)
{
    const char *const Forms[] = { TestRoot, testRootShort };
    if (!testRootClaimed || StrStrA(path, "\\.") || StrChrA(path, '/'))
        return FALSE;
    for (int i = 0; i < 2; i++) {
        int length = lstrlenA(Forms[i]);
        if (!StrCmpNIA(path, Forms[i], length) && path[length] == '\\')
            return TRUE;
    }
    return FALSE;
}

static void AddFound(std::string *list, const std::string &what)
{
    *list += list->empty() ? "" : "; ";
    *list += what;
}

BOOL FindProgramsInTestRoot(char *found, int size)
{
    std::string list;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry;
    entry.dwSize = sizeof(entry);
    BOOL more = snapshot != INVALID_HANDLE_VALUE && Process32First(snapshot, &entry);
    for (; more; more = Process32Next(snapshot, &entry)) {
        HANDLE hProcess = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        char image[MAX_PATH];
        DWORD length = MAX_PATH;
        if (!hProcess)
            continue;
        BOOL named = QueryFullProcessImageNameA(hProcess, 0, image, &length);
        CloseHandle(hProcess);
        if (named && InTestRoot(image)) {
            char what[MAX_PATH + 64];
            snprintf(what, sizeof(what), "%s (process %lu)", image, entry.th32ProcessID);
            AddFound(&list, what);
        }
    }
    if (snapshot != INVALID_HANDLE_VALUE)
        CloseHandle(snapshot);
    lstrcpynA(found, list.c_str(), size);
    return !list.empty();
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

// Why path stayed, and what to do, for a fixture line.
static std::string WhyItStayed(const std::string &stayed, DWORD error)
{
    char programs[4 * MAX_PATH];
    if (error == ERROR_CANT_RESOLVE_FILENAME && RunningUnderWine())
        return stayed + " is a link that Wine would follow: remove the link itself on the Unix side (rm)";
    // rmdir and del remove a link to a folder or a file and leave its target.
    if (error == ERROR_CANT_RESOLVE_FILENAME)
        return stayed + " is a link, or an entry the driver cannot tell from one: remove it yourself, "
                        "with rmdir \"" + stayed + "\" if it is a folder or del \"" + stayed + "\" if a file";
    if (FindProgramsInTestRoot(programs, sizeof(programs)))
        return std::string("still running from it: ") + programs + ": close its window (or end it in Task Manager)";
    return stayed + " is held or not the account's to delete: close what uses it";
}

void ClearTestRoot(void)
{
    int tries = 0;
    std::string stayed;
    while (!DeleteFolderContents(TestRoot, MarkName, &stayed)) {
        DWORD error = GetLastError();
        if (!HeldForAMoment(error, &tries))
            FixtureFailed("cannot remove everything in %s (error %lu); %s", TestRoot, error,
                          WhyItStayed(stayed, error).c_str());
        stayed.clear();
    }
}

void ReleaseTestRoot(BOOL onlyMadeNow)
{
    std::string stayed;
    if (!testRootClaimed || (onlyMadeNow && !testRootMadeNow))
        return;
    if (!DeleteMarkedFolder(TestRoot, MarkName, &stayed)) {
        DWORD error = GetLastError();
        printf("e2e: %s could not be removed (error %lu); %s, then delete %s by hand\n", TestRoot, error,
               WhyItStayed(stayed, error).c_str(), TestRoot);
    }
}

// --- The record of the user's folders ---------------------------------------

// The values a scenario may redirect, each recorded as RecordKey\<where>
// <valueName>: the application-data folder where Windows takes it from, and
// the Send To folder where the tool finds it. (Windows copies the first into
// Shell Folders each time it reads it: a copy put back from a record could
// only be older than the one it rewrites.)
struct FolderValue {
    LPCSTR where;
    LPCSTR keyPath;
    LPCSTR valueName;
};
enum { APP_DATA, SEND_TO, REDIRECTED_FOLDER_COUNT };
static const FolderValue RedirectedFolders[REDIRECTED_FOLDER_COUNT] = {
    { "User Shell Folders", ExpectedUserShellFoldersKey, "AppData" },
    { "Shell Folders", ExpectedShellFoldersKey, "SendTo" },
};
static const char RecordKey[] = "Software\\lq e2e";
// The value that says the driver wrote the record, and the one that says
// whether the run found an empty data folder: if not, an empty one a later
// run finds is the driver's.
static const char RecordMarkName[] = "made by";
static const char RecordMark[] = "e2e_driver.exe";
static const char RecordDataFolderName[] = "empty data folder found";

static std::string RecordPath(const FolderValue *folder)
{
    return std::string(RecordKey) + "\\" + folder->where;
}

static BOOL SameValue(const RegRead &a, const RegRead &b)
{
    return a.exists && b.exists && a.type == b.type && a.data == b.data;
}

// Whether value holds text as the driver writes it: REG_SZ, with its
// terminating zero and nothing after it.
static BOOL HoldsText(const RegRead &value, LPCSTR text)
{
    return value.exists && value.type == REG_SZ && value.data == std::string(text, lstrlenA(text) + 1);
}

static BOOL RecordIsTheDrivers(void)
{
    return HoldsText(ReadRegValue(RecordKey, RecordMarkName), RecordMark);
}

void RecordUserFolders(void)
{
    DeleteRegTree(RecordKey);
    // The key itself says that a scenario is under way.
    WriteRegValue(RecordKey, RecordMarkName, REG_SZ, std::string(RecordMark, sizeof(RecordMark)));
    WriteRegValue(RecordKey, RecordDataFolderName, REG_SZ, emptyDataFolderFound ? std::string("yes", 4)
                                                                                 : std::string("no", 3));
    for (int i = 0; i < REDIRECTED_FOLDER_COUNT; i++) {
        const FolderValue *folder = &RedirectedFolders[i];
        // A value the user lacks is no scenario's to redirect: the
        // scenarios that need one refuse to run without it.
        RegRead value = ReadRegValue(folder->keyPath, folder->valueName);
        if (!value.exists)
            continue;
        std::string record = RecordPath(folder);
        WriteRegValue(record.c_str(), folder->valueName, value.type, value.data);
        if (!SameValue(ReadRegValue(record.c_str(), folder->valueName), value))
            FixtureFailed("cannot record %s %s under HKCU\\%s", folder->where, folder->valueName, record.c_str());
    }
    if (!RecordIsTheDrivers())
        FixtureFailed("cannot write HKCU\\%s", RecordKey);
}

// Writes the recorded value back over the redirected one and names it in
// changed; the record is all that is left of the account's own value, so
// it goes only once the value is back.
static void PutBack(const FolderValue *folder, const RegRead &recorded, std::string *changed)
{
    RegRead now = ReadRegValue(folder->keyPath, folder->valueName);
    if (SameValue(now, recorded))
        return;
    WriteRegValue(folder->keyPath, folder->valueName, recorded.type, recorded.data);
    if (!SameValue(ReadRegValue(folder->keyPath, folder->valueName), recorded))
        FixtureFailed("cannot put back %s %s as %s; it stays recorded under HKCU\\%s: write it back with regedit",
                      folder->where, folder->valueName, recorded.data.c_str(), RecordPath(folder).c_str());
    AddFound(changed, std::string(folder->where) + " " + folder->valueName + " from " +
                          (now.exists ? now.data.c_str() : "(none)") + " to " + recorded.data.c_str());
}

void PutBackUserFolders(void)
{
    std::string changed;
    for (int i = 0; i < REDIRECTED_FOLDER_COUNT; i++) {
        const FolderValue *folder = &RedirectedFolders[i];
        RegRead recorded = ReadRegValue(RecordPath(folder).c_str(), folder->valueName);
        if (recorded.exists)
            PutBack(folder, recorded, &changed);
    }
    if (!changed.empty())
        Step("put back %s", changed.c_str());
}

void ForgetUserFolders(void)
{
    DeleteRegTree(RecordKey);
}

std::string WineProgramKey(LPCSTR program)
{
    return JoinForTest("Software\\Wine\\AppDefaults", program);
}

// --- What a run before left --------------------------------------------------

// What kinds of the account's own FindAccountSetUp found, for the remedy.
static int setUpFound;

static void AddSetUp(std::string *list, int kind, const std::string &what)
{
    setUpFound |= kind;
    AddFound(list, what);
}

int AccountSetUpFound(void)
{
    return setUpFound;
}

// What FindAccountSetUp found to be the driver's, for UndoEarlierRun.
static struct {
    BOOL record;
    BOOL putBack[REDIRECTED_FOLDER_COUNT];
    RegRead recorded[REDIRECTED_FOLDER_COUNT];
    BOOL menuKey[2];
    // Under Wine, the programs' settings a scenario gave them.
    BOOL wineKey[2];
    char shortcut[MAX_PATH];
    // The file a scenario puts where the data folder goes, or the empty
    // data folder of a run that found none.
    char dataFile[MAX_PATH];
    // The script a scenario puts in C:\.
    char rootScript[MAX_PATH];
} leftovers;

static BOOL IsFolderPath(const RegRead &value)
{
    return value.exists && (value.type == REG_SZ || value.type == REG_EXPAND_SZ);
}

// Whether a folder value points where a scenario points it: into the
// working folder, or at the share out of reach.
static BOOL WhereScenariosPoint(const RegRead &value)
{
    return IsFolderPath(value) &&
           (InTestRoot(value.data.c_str()) || !lstrcmpiA(value.data.c_str(), UnreachableSendTo));
}

// The folder values: one a run before left redirected is the driver's to
// put back only from its own record; one that is not goes on the list.
static void FindRedirectedFolders(std::string *list)
{
    leftovers.record = RegKeyExists(RecordKey) && RecordIsTheDrivers();
    if (RegKeyExists(RecordKey) && !leftovers.record)
        AddSetUp(list, SET_UP_RECORD, std::string("the key HKCU\\") + RecordKey + ", which the driver did not write");
    for (int i = 0; i < REDIRECTED_FOLDER_COUNT; i++) {
        const FolderValue *folder = &RedirectedFolders[i];
        RegRead now = ReadRegValue(folder->keyPath, folder->valueName);
        if (!WhereScenariosPoint(now))
            continue;
        RegRead recorded;
        recorded.exists = FALSE;
        if (leftovers.record)
            recorded = ReadRegValue(RecordPath(folder).c_str(), folder->valueName);
        if (IsFolderPath(recorded) && !WhereScenariosPoint(recorded)) {
            leftovers.putBack[i] = TRUE;
            leftovers.recorded[i] = recorded;
        } else {
            AddSetUp(list, i == APP_DATA ? SET_UP_APP_DATA : SET_UP_SEND_TO,
                     std::string(folder->where) + " " + folder->valueName + " pointing at " + now.data.c_str() +
                         ", with no record of the driver's to put it back from");
        }
    }
}

// The folders as they will be once UndoEarlierRun has put them back.
static BOOL FolderToBe(int which, LPSTR path)
{
    path[0] = 0;
    if (leftovers.putBack[which]) {
        DWORD length = ExpandEnvironmentStringsA(leftovers.recorded[which].data.c_str(), path, MAX_PATH);
        return length > 0 && length <= MAX_PATH;
    }
    if (which == APP_DATA)
        return SHGetSpecialFolderPathA(NULL, path, CSIDL_APPDATA, FALSE);
    return ReadSendToFolder(path);
}

// Whether the key is there, and how many subkeys and values it holds.
static BOOL CountKey(LPCSTR keyPath, DWORD *subKeys, DWORD *values)
{
    HKEY hKey;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return FALSE;
    LONG asked = RegQueryInfoKeyA(hKey, NULL, NULL, NULL, subKeys, NULL, NULL, values, NULL, NULL, NULL, NULL);
    RegCloseKey(hKey);
    return asked == ERROR_SUCCESS;
}

// A key of the tool's that holds nothing but what the tool writes, its
// page in the working folder: the default value, and "contexts" after it
// (a run cut short between the two leaves the first alone).
static BOOL MenuKeyIsTheDrivers(int which)
{
    DWORD subKeys, values;
    if (!CountKey(MenuKeys[which], &subKeys, &values))
        return FALSE;
    RegRead page = ReadRegValue(MenuKeys[which], NULL);
    RegRead contexts = ReadRegValue(MenuKeys[which], "contexts");
    std::string pageName = std::string("\\") + MenuValues[which].pageName;
    BOOL pageIsTheTools = page.exists && page.type == REG_SZ && page.data.size() > pageName.size() &&
                          page.data == std::string(page.data.c_str()) + '\0' &&
                          !lstrcmpiA(page.data.c_str() + page.data.size() - 1 - pageName.size(), pageName.c_str()) &&
                          InTestRoot(page.data.c_str());
    BOOL contextsAreTheTools = contexts.exists && contexts.type == REG_BINARY &&
                               contexts.data == std::string(1, (char)MenuValues[which].contexts);
    return subKeys == 0 && pageIsTheTools && (values == 1 || (values == 2 && contextsAreTheTools));
}

static void FindMenuKeys(std::string *list)
{
    for (int i = 0; i < 2; i++) {
        if (!RegKeyExists(MenuKeys[i]))
            continue;
        if (MenuKeyIsTheDrivers(i))
            leftovers.menuKey[i] = TRUE;
        else
            AddSetUp(list, SET_UP_LORVI_Q, std::string("the context-menu entry HKCU\\") + MenuKeys[i]);
    }
}

static void FindShortcut(std::string *list)
{
    char path[MAX_PATH];
    if (!FolderToBe(SEND_TO, path))
        return;  // a precondition of its own
    lstrcpyA(path, JoinForTest(path, ExpectedShortcutName).c_str());
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES && GetLastError() != ERROR_ACCESS_DENIED)
        return;
    LinkRead link = IsReachedDirectly(path) ? ReadShellLink(path) : LinkRead();
    if (link.loaded && InTestRoot(link.target.c_str()))
        lstrcpyA(leftovers.shortcut, path);
    else
        AddSetUp(list, SET_UP_LORVI_Q, std::string("the Send To shortcut ") + path);
}

// Whether path is a file a scenario put there: itself, not a link, and
// holding exactly the bytes it writes.
static BOOL HoldsDriversBytes(LPCSTR path, LPCSTR bytes)
{
    return IsFile(path) && IsReachedDirectly(path) && ReadFileBytes(path) == bytes;
}

static void FindDataFolder(std::string *list)
{
    char path[MAX_PATH];
    if (!FolderToBe(APP_DATA, path)) {
        AddSetUp(list, SET_UP_APP_DATA, "no application-data folder to look in");
        return;
    }
    lstrcpyA(path, JoinForTest(path, "lorviq").c_str());
    // A run that found an empty one, cut short after a scenario removed
    // it: this run found it too, and leaves it at its end.
    BOOL foundBefore = leftovers.record && HoldsText(ReadRegValue(RecordKey, RecordDataFolderName), "yes");
    BOOL madeByDriver = leftovers.record && HoldsText(ReadRegValue(RecordKey, RecordDataFolderName), "no");
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        emptyDataFolderFound = foundBefore;
    } else if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !IsReachedDirectly(path)) {
        AddSetUp(list, SET_UP_LORVI_Q, std::string("the data folder ") + path + ", a link");
    } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (HoldsDriversBytes(path, FileInDataFolderPlace))
            lstrcpyA(leftovers.dataFile, path);
        else
            AddSetUp(list, SET_UP_LORVI_Q, std::string("a file ") + path + " where the data folder goes");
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
        if (names.empty() && madeByDriver)
            lstrcpyA(leftovers.dataFile, path);
        else if (names.empty())
            emptyDataFolderFound = TRUE;
        else
            AddSetUp(list, SET_UP_LORVI_Q, std::string("the data folder ") + path + " with " + names);
    }
}

// Under Wine, a program's settings the DLL-planting scenario gave it: a
// DllOverrides key and nothing else, each of its values a name the
// scenario plants with the order it gives them.
static BOOL WineKeyIsTheDrivers(int which)
{
    static const char *const Planted[] = { "uxtheme", "oleaut32" };
    std::string key = WineProgramKey(LoadOrderPrograms[which]);
    std::string overrides = JoinForTest(key, "DllOverrides");
    DWORD subKeys, values, overrideKeys, overrideValues, planted = 0;
    if (!CountKey(key.c_str(), &subKeys, &values) || !CountKey(overrides.c_str(), &overrideKeys, &overrideValues))
        return FALSE;
    for (int i = 0; i < 2; i++)
        planted += HoldsText(ReadRegValue(overrides.c_str(), Planted[i]), "native,builtin");
    return subKeys == 1 && values == 0 && overrideKeys == 0 && overrideValues == planted;
}

static void FindWineSettings(std::string *list)
{
    for (int i = 0; RunningUnderWine() && i < 2; i++) {
        std::string key = WineProgramKey(LoadOrderPrograms[i]);
        if (!RegKeyExists(key.c_str()))
            continue;
        if (WineKeyIsTheDrivers(i))
            leftovers.wineKey[i] = TRUE;
        else
            AddSetUp(list, SET_UP_WINE_SETTINGS,
                     std::string("Wine's settings for ") + LoadOrderPrograms[i] + " HKCU\\" + key);
    }
}

BOOL FindAccountSetUp(char *found, int size)
{
    std::string list;
    memset(leftovers.putBack, 0, sizeof(leftovers.putBack));
    memset(leftovers.menuKey, 0, sizeof(leftovers.menuKey));
    memset(leftovers.wineKey, 0, sizeof(leftovers.wineKey));
    setUpFound = 0;
    leftovers.shortcut[0] = leftovers.dataFile[0] = leftovers.rootScript[0] = 0;
    emptyDataFolderFound = FALSE;
    FindRedirectedFolders(&list);
    FindMenuKeys(&list);
    FindShortcut(&list);
    FindDataFolder(&list);
    FindWineSettings(&list);
    // Someone's own script in C:\ is no set-up: the scenario leaves it be.
    if (HoldsDriversBytes(DriveRootScript, DriveRootScriptText))
        lstrcpyA(leftovers.rootScript, DriveRootScript);
    lstrcpynA(found, list.c_str(), size);
    return !list.empty();
}

// Deletes a file or folder tree of the driver's, waiting out a program
// that still holds it for a moment; what stays ends the run.
static void DeleteOrEnd(LPCSTR path)
{
    int tries = 0;
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES && GetLastError() != ERROR_ACCESS_DENIED)
        return;
    std::string stayed;
    while (!DeleteFolderTree(path, &stayed)) {
        DWORD error = GetLastError();
        if (!HeldForAMoment(error, &tries))
            FixtureFailed("cannot delete %s (error %lu); %s", path, error, WhyItStayed(stayed, error).c_str());
        stayed.clear();
    }
}

void UndoEarlierRun(void)
{
    std::string done;
    for (int i = 0; i < REDIRECTED_FOLDER_COUNT; i++) {
        if (leftovers.putBack[i])
            PutBack(&RedirectedFolders[i], leftovers.recorded[i], &done);
    }
    if (!done.empty())
        done = "put back " + done;
    for (int i = 0; i < 2; i++) {
        if (leftovers.menuKey[i] && RegDeleteKeyA(HKEY_CURRENT_USER, MenuKeys[i]) == ERROR_SUCCESS)
            AddFound(&done, std::string("removed the context-menu entry HKCU\\") + MenuKeys[i]);
        if (leftovers.wineKey[i]) {
            std::string key = WineProgramKey(LoadOrderPrograms[i]);
            DeleteRegTree(key.c_str());
            AddFound(&done, "removed Wine's settings HKCU\\" + key);
        }
    }
    const char *const Files[] = { leftovers.shortcut, leftovers.dataFile, leftovers.rootScript };
    for (int i = 0; i < 3; i++) {
        if (Files[i][0]) {
            DeleteOrEnd(Files[i]);
            AddFound(&done, std::string("removed ") + Files[i]);
        }
    }
    // The record goes last: should anything above end the run, the next
    // one finds it and finishes.
    if (leftovers.record) {
        ForgetUserFolders();
        AddFound(&done, std::string("removed its record HKCU\\") + RecordKey);
    }
    if (!done.empty())
        printf("e2e: a run before this one (cut short, or kept for a look) left what is the driver's: %s\n",
               done.c_str());
    fflush(stdout);
}

static void DataFolder(LPSTR path)
{
    GetAppDataFolder(path);
    lstrcpyA(path, JoinForTest(path, "lorviq").c_str());
}

void ResetAccount(void)
{
    char path[MAX_PATH];
    for (int i = 0; i < 2; i++)
        RegDeleteKeyA(HKEY_CURRENT_USER, MenuKeys[i]);
    if (RunningUnderWine()) {
        for (int i = 0; i < 2; i++)
            DeleteRegTree(WineProgramKey(LoadOrderPrograms[i]).c_str());
    }
    GetShortcutPath(path);
    DeleteOrEnd(path);
    // The data folder, or a file that a scenario put in its place.
    DataFolder(path);
    DeleteOrEnd(path);
    if (HoldsDriversBytes(DriveRootScript, DriveRootScriptText))
        DeleteOrEnd(DriveRootScript);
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
