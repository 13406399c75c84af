// The driver's readers, each fed the state it looks for, where it must find
// nothing wrong, and each wrong state once, where it must fail: a reader
// that passes whatever it reads would pass every scenario. Runs in a Wine
// session (e2e.<arch>.readers) and in the test kit on Windows, and touches
// only what it makes: a folder in the temporary folder, the two context-menu
// keys and the data folder in application data (it stops if either is
// there), and the "SendTo" value (pointed at its folder, then put back).
//   readback_test      exit 0 when every reader told each state right, 1
//                      when one did not, 2 when it refused to start
#include <stdio.h>

#include <string>

#include "tests/e2e/readback.h"
#include "tests/support/expected_texts.h"
#include "tests/support/machine.h"

namespace {

char root[MAX_PATH];        // the test's own folder
char sendTo[MAX_PATH];      // the Send To folder named while it runs
char toolFolder[MAX_PATH];  // where path.js goes
char linkPath[MAX_PATH];    // the shortcut's path in sendTo
char dataFolder[MAX_PATH];  // lorviq in application data

// What the readers are given: the 8.3 folder of the pages, the target of
// the shortcut, and path.js's data path as it must be spelled.
const char ShortFolder[] = "C:\\PROGRA~1\\VIEWER~1";
char scriptTarget[MAX_PATH];
const char EscapedData[] = "C:\\\\Data\\\\lorviq\\\\filter.dat";

const LPCSTR MenuKeys[2] = { ExpectedViewImageKey, ExpectedListImagesKey };
const char *const PageNames[2] = { "lorviq.htm", "lorviq2.htm" };
const BYTE Contexts[2] = { 0x32, 0x7F };

void Clear(void)
{
    for (LPCSTR key : MenuKeys)
        DeleteRegTree(key);
    std::string stayed;
    if (!DeleteFolderContents(root, NULL, &stayed))
        FixtureFailed("cannot empty %s: %s stayed (error %lu)", root, stayed.c_str(), GetLastError());
    MakeFolders(sendTo);
    MakeFolders(toolFolder);
    WriteFileBytes(scriptTarget, "<job></job>\r\n");
    RemoveDirectoryA(dataFolder);
}

// --- States -------------------------------------------------------------------

void Nothing(void)
{
}

void MenuEntry(int row, DWORD pageType, const std::string &page, DWORD contextsType,
               const std::string &contexts)
{
    WriteRegValue(MenuKeys[row], NULL, pageType, page);
    WriteRegValue(MenuKeys[row], "contexts", contextsType, contexts);
}

std::string Page(int row)
{
    return JoinForTest(ShortFolder, PageNames[row]) + '\0';
}

void RightEntry0(void) { MenuEntry(0, REG_SZ, Page(0), REG_BINARY, std::string(1, (char)Contexts[0])); }
void RightEntry1(void) { MenuEntry(1, REG_SZ, Page(1), REG_BINARY, std::string(1, (char)Contexts[1])); }
void EmptyKey0(void) { MakeRegKey(MenuKeys[0]); }
void PageWithoutZero(void)
{
    std::string page = Page(0);
    MenuEntry(0, REG_SZ, page.substr(0, page.size() - 1), REG_BINARY, std::string(1, (char)Contexts[0]));
}
void PageOfOtherRow(void) { MenuEntry(0, REG_SZ, Page(1), REG_BINARY, std::string(1, (char)Contexts[0])); }
void PageExpandSz(void) { MenuEntry(0, REG_EXPAND_SZ, Page(0), REG_BINARY, std::string(1, (char)Contexts[0])); }
void ContextsOfOtherRow(void) { MenuEntry(0, REG_SZ, Page(0), REG_BINARY, std::string(1, (char)Contexts[1])); }
void ContextsDword(void) { MenuEntry(0, REG_SZ, Page(0), REG_DWORD, std::string("\x32\0\0\0", 4)); }
void ExtraValue(void)
{
    RightEntry0();
    WriteRegValue(MenuKeys[0], "extra", REG_SZ, std::string("x", 2));
}
void ExtraSubkey(void)
{
    RightEntry0();
    MakeRegKey((std::string(MenuKeys[0]) + "\\extra").c_str());
}

void MakeLink(LPCSTR target, LPCSTR description, LPCSTR arguments, LPCSTR workingDirectory)
{
    WCHAR wide[MAX_PATH];
    IShellLinkA *link = NULL;
    IPersistFile *file = NULL;
    if (!MultiByteToWideChar(CP_ACP, 0, linkPath, -1, wide, MAX_PATH) ||
        FAILED(CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                (LPVOID *)&link)))
        FixtureFailed("cannot make a shell link object for %s", linkPath);
    BOOL made = SUCCEEDED(link->SetPath(target)) && SUCCEEDED(link->SetDescription(description)) &&
                (!arguments[0] || SUCCEEDED(link->SetArguments(arguments))) &&
                (!workingDirectory[0] || SUCCEEDED(link->SetWorkingDirectory(workingDirectory))) &&
                SUCCEEDED(link->QueryInterface(IID_IPersistFile, (void **)&file));
    made = made && SUCCEEDED(file->Save(wide, TRUE));
    if (file != NULL)
        file->Release();
    link->Release();
    if (!made)
        FixtureFailed("cannot save the shortcut %s", linkPath);
}

void RightLink(void) { MakeLink(scriptTarget, ExpectedShortcutDescription, "", ""); }
void LinkToOtherTarget(void) { MakeLink(toolFolder, ExpectedShortcutDescription, "", ""); }
void LinkOtherDescription(void) { MakeLink(scriptTarget, "Lorvi-Q", "", ""); }
void LinkWithArguments(void) { MakeLink(scriptTarget, ExpectedShortcutDescription, "/x", ""); }
void LinkWithWorkingFolder(void) { MakeLink(scriptTarget, ExpectedShortcutDescription, "", toolFolder); }
void FileAsLink(void) { WriteFileBytes(linkPath, "not a shortcut"); }
void FolderAsLink(void) { MakeFolders(linkPath); }

void Script(const std::string &bytes)
{
    WriteFileBytes(JoinForTest(toolFolder, "path.js").c_str(), bytes);
}
void RightScript(void) { Script(std::string("var datpath = \"") + EscapedData + "\";\r\n"); }
void ScriptSingleBackslashes(void) { Script("var datpath = \"C:\\Data\\lorviq\\filter.dat\";\r\n"); }
void ScriptWithoutLineEnd(void) { Script(std::string("var datpath = \"") + EscapedData + "\";"); }

// path.js for the account's own application-data folder, and its data folder.
std::string AppDataScript(void)
{
    std::string escaped;
    for (char c : JoinForTest(dataFolder, "filter.dat")) {
        escaped += c;
        if (c == '\\')
            escaped += c;
    }
    return "var datpath = \"" + escaped + "\";\r\n";
}
void RightAppDataScript(void)
{
    Script(AppDataScript());
    CreateDirectoryA(dataFolder, NULL);
}
void AppDataScriptWithoutDataFolder(void) { Script(AppDataScript()); }
void AppDataScriptOtherPath(void)
{
    RightScript();
    CreateDirectoryA(dataFolder, NULL);
}

// --- Readers --------------------------------------------------------------------

void NoMenuKey0(void) { ExpectNoMenuKey(0); }
void NoMenuKey1(void) { ExpectNoMenuKey(1); }
void MenuEntry0(void) { ExpectMenuEntry(0, ShortFolder); }
void MenuEntry1(void) { ExpectMenuEntry(1, ShortFolder); }
void NoShortcut(void) { ExpectNoShortcut(); }
void Shortcut(void) { ExpectShortcut(scriptTarget); }
void NoScript(void) { ExpectNoScript(toolFolder); }
void ScriptRead(void) { ExpectScript(toolFolder, EscapedData); }
void ScriptForAppData(void) { ExpectScriptForAppData(toolFolder); }

struct ReaderCase {
    const char *name;
    void (*make)(void);
    void (*read)(void);
    BOOL passes;  // whether the reader must find nothing wrong
};

const ReaderCase Cases[] = {
    { "ExpectNoMenuKey(0), no key", Nothing, NoMenuKey0, TRUE },
    { "ExpectNoMenuKey(0), an empty key", EmptyKey0, NoMenuKey0, FALSE },
    { "ExpectNoMenuKey(1), the key of row 1", RightEntry1, NoMenuKey1, FALSE },
    { "ExpectNoMenuKey(1), only row 0's key", RightEntry0, NoMenuKey1, TRUE },
    { "ExpectMenuEntry(0), the entry", RightEntry0, MenuEntry0, TRUE },
    { "ExpectMenuEntry(1), the entry", RightEntry1, MenuEntry1, TRUE },
    { "ExpectMenuEntry(0), no key", Nothing, MenuEntry0, FALSE },
    { "ExpectMenuEntry(0), an empty key", EmptyKey0, MenuEntry0, FALSE },
    // Under Wine RegQueryValueExA, which the reader reads with, gives a
    // string stored without its zero with one: only Windows shows it.
    { "ExpectMenuEntry(0), the page without its zero", PageWithoutZero, MenuEntry0, FALSE },
    { "ExpectMenuEntry(0), the other row's page", PageOfOtherRow, MenuEntry0, FALSE },
    { "ExpectMenuEntry(0), the page as REG_EXPAND_SZ", PageExpandSz, MenuEntry0, FALSE },
    { "ExpectMenuEntry(0), the other row's contexts", ContextsOfOtherRow, MenuEntry0, FALSE },
    { "ExpectMenuEntry(0), contexts as REG_DWORD", ContextsDword, MenuEntry0, FALSE },
    { "ExpectMenuEntry(0), a value more", ExtraValue, MenuEntry0, FALSE },
    { "ExpectMenuEntry(0), a subkey", ExtraSubkey, MenuEntry0, FALSE },
    { "ExpectMenuEntry(1), only row 0's entry", RightEntry0, MenuEntry1, FALSE },
    { "ExpectNoShortcut, none", Nothing, NoShortcut, TRUE },
    { "ExpectNoShortcut, the shortcut", RightLink, NoShortcut, FALSE },
    { "ExpectNoShortcut, a file of its name", FileAsLink, NoShortcut, FALSE },
    { "ExpectNoShortcut, a folder of its name", FolderAsLink, NoShortcut, TRUE },
    { "ExpectShortcut, the shortcut", RightLink, Shortcut, TRUE },
    { "ExpectShortcut, none", Nothing, Shortcut, FALSE },
    { "ExpectShortcut, a folder of its name", FolderAsLink, Shortcut, FALSE },
    { "ExpectShortcut, a file that is no shortcut", FileAsLink, Shortcut, FALSE },
    { "ExpectShortcut, another target", LinkToOtherTarget, Shortcut, FALSE },
    { "ExpectShortcut, another description", LinkOtherDescription, Shortcut, FALSE },
    { "ExpectShortcut, with arguments", LinkWithArguments, Shortcut, FALSE },
    { "ExpectShortcut, with a working folder", LinkWithWorkingFolder, Shortcut, FALSE },
    { "ExpectNoScript, none", Nothing, NoScript, TRUE },
    { "ExpectNoScript, path.js", RightScript, NoScript, FALSE },
    { "ExpectScript, path.js", RightScript, ScriptRead, TRUE },
    { "ExpectScript, none", Nothing, ScriptRead, FALSE },
    { "ExpectScript, single backslashes", ScriptSingleBackslashes, ScriptRead, FALSE },
    { "ExpectScript, without its line end", ScriptWithoutLineEnd, ScriptRead, FALSE },
    { "ExpectScriptForAppData, path.js and the data folder", RightAppDataScript, ScriptForAppData, TRUE },
    { "ExpectScriptForAppData, another data path", AppDataScriptOtherPath, ScriptForAppData, FALSE },
    { "ExpectScriptForAppData, no path.js", Nothing, ScriptForAppData, FALSE },
    { "ExpectScriptForAppData, no data folder", AppDataScriptWithoutDataFolder, ScriptForAppData, FALSE },
};

RegRead savedSendTo;

void PutBack(void)
{
    for (LPCSTR key : MenuKeys)
        DeleteRegTree(key);
    HKEY key;
    if (savedSendTo.exists) {
        WriteRegValue(ExpectedShellFoldersKey, "SendTo", savedSendTo.type, savedSendTo.data);
    } else if (RegOpenKeyExA(HKEY_CURRENT_USER, ExpectedShellFoldersKey, 0, KEY_SET_VALUE, &key) ==
               ERROR_SUCCESS) {
        RegDeleteValueA(key, "SendTo");
        RegCloseKey(key);
    }
    DeleteFolderTree(root);
    RemoveDirectoryA(dataFolder);
}

// Stops before anything is changed, exit 2 as the unit tests refuse: where
// the code page is not 932, in which the keys' names are spelled (in
// another they name other keys and miss the account's own), and where the
// account has a Lorvi-Q set-up of its own, which the cases would delete.
void RefuseToStart(void)
{
    if (GetACP() != 932) {
        printf("readback_test: the ANSI code page is %u, not 932, in which the Lorvi-Q keys' names are "
               "spelled. It stopped before changing anything. Run it where the driver runs (see the kit's "
               "instructions)\n", GetACP());
        fflush(stdout);
        ExitProcess(2);
    }
    std::string found;
    for (LPCSTR key : MenuKeys) {
        if (RegKeyExists(key))
            found += (found.empty() ? "HKEY_CURRENT_USER\\" : ", HKEY_CURRENT_USER\\") + std::string(key);
    }
    if (GetFileAttributesA(dataFolder) != INVALID_FILE_ATTRIBUTES)
        found += (found.empty() ? "" : ", ") + std::string(dataFolder);
    if (found.empty())
        return;
    printf("readback_test: the account has a Lorvi-Q set-up of its own, which this test would delete: %s. "
           "It stopped before changing anything. Run it in a new local account made for it, or in Windows "
           "Sandbox (see the kit's instructions)\n", found.c_str());
    fflush(stdout);
    ExitProcess(2);
}

}  // namespace

int main(void)
{
    char temp[MAX_PATH], appData[MAX_PATH];
    GetAppDataFolder(appData);
    if (lstrlenA(appData) > MAX_PATH - 40)
        FixtureFailed("application-data folder %s too long", appData);
    wsprintfA(dataFolder, "%s\\lorviq", appData);
    RefuseToStart();
    DWORD length = GetTempPathA(MAX_PATH, temp);
    if (length == 0 || length > MAX_PATH - 40)
        FixtureFailed("no temporary folder of fewer than %d bytes", MAX_PATH - 40);
    wsprintfA(root, "%slq readers %lu", temp, GetCurrentProcessId());
    wsprintfA(sendTo, "%s\\SendTo", root);
    wsprintfA(toolFolder, "%s\\tool", root);
    wsprintfA(linkPath, "%s\\%s", sendTo, ExpectedShortcutName);
    wsprintfA(scriptTarget, "%s\\LORVIQ3.WSF", toolFolder);
    if (!CreateDirectoryA(root, NULL))
        FixtureFailed("cannot make %s (error %lu)", root, GetLastError());
    savedSendTo = ReadRegValue(ExpectedShellFoldersKey, "SendTo");
    AtFixtureFailure(PutBack);
    WriteRegValue(ExpectedShellFoldersKey, "SendTo", REG_SZ, std::string(sendTo, lstrlenA(sendTo) + 1));
    if (FAILED(CoInitialize(NULL)))
        FixtureFailed("CoInitialize failed");

    int wrong = 0, run = 0;
    for (const ReaderCase &c : Cases) {
        if (c.make == PageWithoutZero && RunningUnderWine()) {
            printf("- %s: not run under Wine\n", c.name);
            continue;
        }
        Clear();
        c.make();
        printf("- %s: the reader must %s\n", c.name, c.passes ? "pass" : "fail");
        Failures = 0;
        c.read();
        run++;
        if ((Failures == 0) != c.passes) {
            printf("  WRONG: %s %s\n", c.name,
                   c.passes ? "failed on the state it looks for" : "passed a wrong state");
            wrong++;
        }
        fflush(stdout);
    }
    CoUninitialize();
    AtFixtureFailure(NULL);
    PutBack();
    printf("readers: %d of %d cases told wrong\n", wrong, run);
    return wrong == 0 ? 0 : 1;
}
