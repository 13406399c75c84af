// The end-to-end driver's readers: the user's folders, and checks of what
// the tool wrote.
#include "tests/e2e/readback.h"

#include <stdio.h>

#include <string>

#include "tests/support/expected_texts.h"
#include "tests/support/machine.h"

// Reads back what the tool left in the registry, the Send To folder and its own folder, and
// compares it with the expected texts. A row number picks a key and its page together from one
// table. A failed check is reported under the caller's line and the scenario goes on, whereas a
// user folder that cannot be found ends the run. The shortcut checks look the Send To folder up
// anew on each call, so a scenario that redirected it must restore it before checking the usual
// place.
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
    // FALSE asks the shell not to create the folder, so looking it up leaves the account as it
    // was.
    if (!SHGetSpecialFolderPathA(NULL, path, CSIDL_APPDATA, FALSE))
        FixtureFailed("no application-data folder");
}

BOOL ReadSendToFolder(LPSTR path)
{
    RegRead value = ReadRegValue(ExpectedShellFoldersKey, "SendTo");
    path[0] = 0;
    // An empty name counts as no folder. The size includes the stored zero, so 260 bytes are
    // accepted: a path of 259 characters, the longest that fits with its zero in a MAX_PATH
    // buffer.
    if (!value.exists || value.type != REG_SZ || !value.data.c_str()[0] || value.data.size() > MAX_PATH)
        return FALSE;
    lstrcpynA(path, value.data.c_str(), MAX_PATH);
    return TRUE;
}

void GetSendToFolder(LPSTR path)
{
    if (!ReadSendToFolder(path))
        FixtureFailed("no SendTo value under Shell Folders");
}

void GetShortcutPath(LPSTR path)
{
    GetSendToFolder(path);
    // The join is a separate string before the copy starts, so path can be both its input and the
    // place for the result.
    lstrcpyA(path, JoinForTest(path, ExpectedShortcutName).c_str());
}

// --- Registry ---------------------------------------------------------------

void ExpectNoMenuKey_(int line, int row)
{
    CHECK(!RegKeyExists(Rows[row].keyPath), "key of %s exists, expected none", Rows[row].pageName);
}

void ExpectMenuEntry_(int line, int row, LPCSTR shortFolder)
{
    const MenuRow *entry = &Rows[row];
    // Stops at one failure here, since without the key each check below would fail too.
    if (!RegKeyExists(entry->keyPath)) {
        Fail(line, "key of %s missing", entry->pageName);
        return;
    }
    std::string expected = JoinForTest(shortFolder, entry->pageName);
    // The stored zero is part of the comparison: a path of 15 characters must be 16 bytes in the
    // registry.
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
    // Neither start value can pass the check below, so a key that cannot be opened or queried
    // fails instead of looking empty.
    DWORD subKeys = 0xdeadbeef, values = 0xdeadbeef;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, entry->keyPath, 0, KEY_READ, &hKey) == ERROR_SUCCESS) {
        RegQueryInfoKeyA(hKey, NULL, NULL, NULL, &subKeys, NULL, NULL, &values, NULL, NULL, NULL, NULL);
        RegCloseKey(hKey);
    }
    // The two values are the default one and "contexts".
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
    // Tested first so that a missing shortcut and one the shell cannot load are reported as
    // different failures.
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
    // This is the whole file, so an extra line or a bare line feed fails. The path goes in as
    // given: the caller must already have doubled its backslashes.
    std::string expected = std::string("var datpath = \"") + escapedDataPath + "\";\r\n";
    BOOL exists = FALSE;
    std::string got = ReadFileBytes(path.c_str(), &exists);
    // The flag tells a missing file from an empty one, as both could read as an empty string.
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
        // In a double-byte character 0x5C can be the second byte, which must stay single, so such
        // a path is refused here. Without the cast, a signed char would be negative for these
        // bytes and the test would never be true.
        if ((unsigned char)c >= 0x80) {
            Fail(line, "application-data folder %s is not plain ASCII", appData);
            return;
        }
        escaped += c;
        // The backslash is added a second time, so C:\x becomes C:\\x.
        if (c == '\\')
            escaped += c;
    }
    ExpectScript_(line, toolFolder, escaped.c_str());
    // Runs even when the script check failed, as that one only reports and returns.
    CHECK(IsFolder(dataFolder.c_str()), "data folder %s missing", dataFolder.c_str());
}
