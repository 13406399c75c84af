// The end-to-end driver's readers: the user's state, the product folders
// of the scenarios, and checks of what the tool wrote.
#include "tests/e2e/readback.h"

#include <stdio.h>

#include <string>

#include "tests/support/expected_texts.h"
#include "tests/support/machine.h"

const char TestRoot[] = "C:\\lq e2e";

struct MenuRow {
    LPCSTR keyPath;
    LPCSTR pageName;
    BYTE contexts;
};
static const MenuRow Rows[2] = {
    { ExpectedViewImageKey, "lorviq.htm", 0x32 },
    { ExpectedListImagesKey, "lorviq2.htm", 0x7F },
};

void GetAppDataFolder(LPSTR path)
{
    path[0] = 0;
    if (!SHGetSpecialFolderPathA(NULL, path, CSIDL_APPDATA, FALSE))
        FixtureFailed("no application-data folder");
}

void GetSendToFolder(LPSTR path)
{
    RegRead value = ReadRegValue(ExpectedShellFoldersKey, "SendTo");
    if (!value.exists || value.type != REG_SZ || value.data.empty() || value.data.size() > MAX_PATH)
        FixtureFailed("no SendTo value under Shell Folders");
    lstrcpynA(path, value.data.c_str(), MAX_PATH);
}

BOOL OnThisMachine(LPCSTR path)
{
    static const char *const Hosts[] = { "\\\\127.0.0.1\\", "\\\\localhost\\" };
    if (path[0] != '\\' || path[1] != '\\')
        return TRUE;
    for (int i = 0; i < 2; i++) {
        if (!StrCmpNIA(path, Hosts[i], lstrlenA(Hosts[i])))
            return TRUE;
    }
    return FALSE;
}

void SetSendToFolder(LPCSTR folder)
{
    WriteRegValue(ExpectedShellFoldersKey, "SendTo", REG_SZ, std::string(folder, lstrlenA(folder) + 1));
}

void GetShortcutPath(LPSTR path)
{
    GetSendToFolder(path);
    lstrcpyA(path, JoinForTest(path, ExpectedShortcutName).c_str());
}

const char *const LoadOrderPrograms[2] = { "lq_setup.exe", "plant_control.exe" };

std::string WineProgramKey(LPCSTR program)
{
    return JoinForTest("Software\\Wine\\AppDefaults", program);
}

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
static const FolderValue RedirectedFolders[] = {
    { "User Shell Folders", ExpectedUserShellFoldersKey, "AppData" },
    { "Shell Folders", ExpectedShellFoldersKey, "SendTo" },
};
static const int RedirectedFolderCount = sizeof(RedirectedFolders) / sizeof(RedirectedFolders[0]);
static const char RecordKey[] = "Software\\lq e2e";

static std::string RecordPath(const FolderValue *folder)
{
    return std::string(RecordKey) + "\\" + folder->where;
}

static BOOL SameValue(const RegRead &a, const RegRead &b)
{
    return a.exists && b.exists && a.type == b.type && a.data == b.data;
}

void RecordUserFolders(void)
{
    DeleteRegTree(RecordKey);
    // The key itself says that a scenario is under way.
    MakeRegKey(RecordKey);
    for (int i = 0; i < RedirectedFolderCount; i++) {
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
}

BOOL PutBackUserFolders(BOOL runCutShort)
{
    if (!RegKeyExists(RecordKey))
        return FALSE;
    std::string changed;
    for (int i = 0; i < RedirectedFolderCount; i++) {
        const FolderValue *folder = &RedirectedFolders[i];
        std::string record = RecordPath(folder);
        RegRead recorded = ReadRegValue(record.c_str(), folder->valueName);
        RegRead now = ReadRegValue(folder->keyPath, folder->valueName);
        if (!recorded.exists || SameValue(now, recorded))
            continue;
        WriteRegValue(folder->keyPath, folder->valueName, recorded.type, recorded.data);
        // The record is all that is left of the user's own value: it goes
        // only once the value is back.
        if (!SameValue(ReadRegValue(folder->keyPath, folder->valueName), recorded))
            FixtureFailed("cannot put back %s %s as %s; it stays recorded under HKCU\\%s", folder->where,
                          folder->valueName, recorded.data.c_str(), record.c_str());
        changed += changed.empty() ? "" : "; ";
        changed += std::string(folder->where) + " " + folder->valueName + " from " + (now.exists ? now.data.c_str() : "(none)") + " to " +
                   recorded.data.c_str();
    }
    if (runCutShort)
        printf("e2e: a run before this one (cut short, or kept for a look) left HKCU\\%s: %s\n", RecordKey,
               changed.empty() ? "nothing was left redirected" : ("put back " + changed).c_str());
    else if (!changed.empty())
        Step("put back %s", changed.c_str());
    fflush(stdout);
    return TRUE;
}

void ForgetUserFolders(void)
{
    DeleteRegTree(RecordKey);
}

void TestFolder(LPSTR path, LPCSTR name)
{
    lstrcpyA(path, JoinForTest(TestRoot, name).c_str());
}

void MakeProductFolder(LPCSTR folder, int files)
{
    static const struct { int file; LPCSTR name; LPCSTR content; } Files[] = {
        { VIEW_PAGE, "lorviq.htm", "<html><body>view</body></html>\r\n" },
        { LIST_PAGE, "lorviq2.htm", "<html><body>list</body></html>\r\n" },
        { SEND_TO_SCRIPT, "lorviq3.wsf", "<job><script language=\"JScript\"></script></job>\r\n" },
    };
    MakeFolders(folder);
    for (int i = 0; i < 3; i++) {
        if (files & Files[i].file)
            WriteFileBytes(JoinForTest(folder, Files[i].name).c_str(), Files[i].content);
    }
}

void MakeToolFolder(LPCSTR folder, int files)
{
    MakeProductFolder(folder, files);
    std::string exe = JoinForTest(folder, "lq_setup.exe");
    if (!CopyFileA(ToolSource, exe.c_str(), FALSE))
        FixtureFailed("cannot copy %s to %s", ToolSource, exe.c_str());
}

void ShortForm(LPCSTR folder, LPSTR shortFolder)
{
    DWORD length = GetShortPathNameA(folder, shortFolder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        FixtureFailed("no short form of %s", folder);
}

void ScriptTarget(LPCSTR currentDirectory, LPSTR target)
{
    lstrcpyA(target, JoinForTest(currentDirectory, "LORVIQ3.WSF").c_str());
}

// --- Registry ---------------------------------------------------------------

void ExpectNoMenuKey_(int line, int row)
{
    CHECK(!RegKeyExists(Rows[row].keyPath), "key of %s exists, expected none", Rows[row].pageName);
}

void ExpectMenuEntry_(int line, int row, LPCSTR shortFolder)
{
    const MenuRow *entry = &Rows[row];
    if (!RegKeyExists(entry->keyPath)) {
        Fail(line, "key of %s missing", entry->pageName);
        return;
    }
    std::string expected = JoinForTest(shortFolder, entry->pageName);
    expected += '\0';
    RegRead page = ReadRegValue(entry->keyPath, NULL);
    CHECK(page.exists && page.type == REG_SZ, "default value of %s: exists %d, type %lu, expected REG_SZ",
          entry->pageName, page.exists, page.type);
    CheckBytes_(line, "default value (with its zero)", expected.data(), (int)expected.size(),
                page.data.data(), (int)page.data.size());

    RegRead contexts = ReadRegValue(entry->keyPath, "contexts");
    CHECK(contexts.exists && contexts.type == REG_BINARY, "contexts of %s: exists %d, type %lu, expected REG_BINARY",
          entry->pageName, contexts.exists, contexts.type);
    CheckBytes_(line, "contexts", (const char *)&entry->contexts, 1, contexts.data.data(), (int)contexts.data.size());

    // Nothing else in the key.
    HKEY hKey;
    DWORD subKeys = 0xdeadbeef, values = 0xdeadbeef;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, entry->keyPath, 0, KEY_READ, &hKey) == ERROR_SUCCESS) {
        RegQueryInfoKeyA(hKey, NULL, NULL, NULL, &subKeys, NULL, NULL, &values, NULL, NULL, NULL, NULL);
        RegCloseKey(hKey);
    }
    CHECK(subKeys == 0 && values == 2, "key of %s: %lu subkeys, %lu values; expected 0 and 2",
          entry->pageName, subKeys, values);
}

// --- The shortcut -----------------------------------------------------------

void ExpectNoShortcut_(int line)
{
    char path[MAX_PATH];
    GetShortcutPath(path);
    CHECK(!IsFile(path), "shortcut %s exists, expected none", path);
}

void ExpectShortcut_(int line, LPCSTR expectedTarget)
{
    char path[MAX_PATH];
    GetShortcutPath(path);
    if (!IsFile(path)) {
        Fail(line, "shortcut %s missing", path);
        return;
    }
    LinkRead link = ReadShellLink(path);
    if (!link.loaded) {
        Fail(line, "the shell's link object cannot load %s", path);
        return;
    }
    CheckText_(line, "shortcut target", expectedTarget, link.target.c_str());
    CheckText_(line, "shortcut description", ExpectedShortcutDescription, link.description.c_str());
    // Only target and description are set.
    CheckText_(line, "shortcut arguments", "", link.arguments.c_str());
    CheckText_(line, "shortcut working folder", "", link.workingDirectory.c_str());
}

// --- path.js and the data folder ------------------------------------------

void ExpectNoScript_(int line, LPCSTR toolFolder)
{
    std::string path = JoinForTest(toolFolder, "path.js");
    CHECK(!IsFile(path.c_str()), "%s exists, expected none", path.c_str());
}

void ExpectScript_(int line, LPCSTR toolFolder, LPCSTR escapedDataPath)
{
    std::string path = JoinForTest(toolFolder, "path.js");
    std::string expected = std::string("var datpath = \"") + escapedDataPath + "\";\r\n";
    BOOL exists = FALSE;
    std::string got = ReadFileBytes(path.c_str(), &exists);
    if (!exists) {
        Fail(line, "%s missing", path.c_str());
        return;
    }
    CheckBytes_(line, "path.js", expected.data(), (int)expected.size(), got.data(), (int)got.size());
}

// Plain ASCII, so doubling every backslash is the whole escaping.
void ExpectScriptForAppData_(int line, LPCSTR toolFolder)
{
    char appData[MAX_PATH];
    GetAppDataFolder(appData);
    std::string dataFolder = JoinForTest(appData, "lorviq");
    std::string dataPath = JoinForTest(dataFolder, "filter.dat"), escaped;
    for (char c : dataPath) {
        if ((unsigned char)c >= 0x80) {
            Fail(line, "application-data folder %s is not plain ASCII", appData);
            return;
        }
        escaped += c;
        if (c == '\\')
            escaped += c;
    }
    ExpectScript_(line, toolFolder, escaped.c_str());
    CHECK(IsFolder(dataFolder.c_str()), "data folder %s missing", dataFolder.c_str());
}
