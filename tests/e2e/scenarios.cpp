// The end-to-end scenarios, as the user's steps: open the tool, see the
// boxes, tick, press 設定する, read the message; then what the platform
// shows. Folder names have spaces, so that the short form differs from the
// long one.
#include "tests/e2e/scenarios.h"

#include <string.h>

#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/e2e/account.h"
#include "tests/e2e/fixtures.h"
#include "tests/e2e/readback.h"
#include "tests/e2e/tool_windows.h"
#include "tests/support/expected_texts.h"
#include "tests/support/machine.h"

// After windows.h, which platform/win32.h brings in.
#include <tlhelp32.h>

static void RequireShortDiffers(LPCSTR folder, LPCSTR shortFolder)
{
    if (!lstrcmpiA(folder, shortFolder))
        FixtureFailed("%s has no distinct short form", folder);
}

// The user starts the tool from the product's folder, ticks the first entry
// and presses 設定する.
static void TypicalUse(void)
{
    char folder[MAX_PATH], shortFolder[MAX_PATH];
    TestFolder(folder, "Program Files\\Lorvi-Q Viewer");
    MakeToolFolder(folder, ALL_PRODUCT_FILES);
    ShortForm(folder, shortFolder);
    RequireShortDiffers(folder, shortFolder);

    Tool tool;
    Open(&tool, folder, "", folder);
    ExpectDialog(&tool, 0, 0, 0, TRUE);
    ExpectDialogLayout(&tool);
    Tick(&tool, IDC_VIEW_IMAGE);
    PressOk(&tool, MESSAGE_SUCCESS);
    ExpectExit(&tool);

    ExpectMenuEntry(0, shortFolder);
    ExpectNoMenuKey(1);
    ExpectNoShortcut();
    ExpectScriptForAppData(folder);
}

// OK with nothing ticked: every step runs, success, nothing registered.
static void OkWithNothingTicked(void)
{
    char folder[MAX_PATH];
    TestFolder(folder, "Lorvi-Q Viewer");
    MakeToolFolder(folder, ALL_PRODUCT_FILES);

    Tool tool;
    Open(&tool, folder, "", folder);
    ExpectDialog(&tool, 0, 0, 0, TRUE);
    PressOk(&tool, MESSAGE_SUCCESS);
    ExpectExit(&tool);

    ExpectNoMenuKey(0);
    ExpectNoMenuKey(1);
    ExpectNoShortcut();
    ExpectScriptForAppData(folder);
}

// A first start from the folder name under TestRoot, which holds nothing of
// the product, as the current directory too: nothing said at opening; box
// id ticked fails at OK, the box is cleared, and the not-found message
// comes after path.js is written. Nothing is registered. Gives the folder.
static void TickWhereNothingIs(LPSTR folder, LPCSTR name, int id)
{
    TestFolder(folder, name);
    MakeToolFolder(folder, NO_PRODUCT_FILES);

    Tool tool;
    Open(&tool, folder, "", folder);
    ExpectDialog(&tool, 0, 0, 0, TRUE);
    Tick(&tool, id);
    Step("press OK (%s)", ExpectedOkButton);
    PressButton(&tool, IDOK);
    HWND hBox = WaitForMessageBox(&tool);
    // The box is cleared before the message comes up.
    EXPECT(CheckState(&tool, id) == 0, "box %d still ticked under the message", id);
    ExpectMessage(&tool, hBox, MESSAGE_NOT_FOUND, TRUE);
    ExpectExit(&tool);

    ExpectNoMenuKey(0);
    ExpectNoMenuKey(1);
    ExpectNoShortcut();
    ExpectScriptForAppData(folder);
}

// First start from a folder without the pages, the first entry ticked. The
// page is looked for before the key is made, so no empty key is left and
// the next opening is quiet again.
static void FirstStartWithoutPages(void)
{
    char folder[MAX_PATH];
    TickWhereNothingIs(folder, "Somewhere Else", IDC_VIEW_IMAGE);

    Tool tool;
    Open(&tool, folder, "", folder);
    ExpectDialog(&tool, 0, 0, 0, TRUE);
    CloseWithout(&tool, CLOSE_CANCEL);
    ExpectExit(&tool);
    ExpectNoMenuKey(0);
}

// Entries registered from the product's folder; the tool then runs from a
// folder that has only the second page.
static void RegisteredPageMissing(void)
{
    char product[MAX_PATH], shortProduct[MAX_PATH], other[MAX_PATH], shortOther[MAX_PATH];
    TestFolder(product, "Lorvi-Q Viewer");
    TestFolder(other, "Half Copied");
    MakeToolFolder(product, ALL_PRODUCT_FILES);
    MakeToolFolder(other, LIST_PAGE);
    ShortForm(product, shortProduct);
    ShortForm(other, shortOther);

    Tool tool;
    Open(&tool, product, "", product);
    Tick(&tool, IDC_VIEW_IMAGE);
    Tick(&tool, IDC_LIST_IMAGES);
    PressOk(&tool, MESSAGE_SUCCESS);
    ExpectExit(&tool);
    ExpectMenuEntry(0, shortProduct);
    ExpectMenuEntry(1, shortProduct);

    OpenExpectingNotFound(&tool, other, other);
    ExpectDialog(&tool, 0, 1, 0, FALSE);
    // The silent pass already repointed the second entry; the first keeps
    // its old values.
    ExpectMenuEntry(0, shortProduct);
    ExpectMenuEntry(1, shortOther);

    // OK stays disabled: a real click on it does nothing. (BM_CLICK would
    // press even a disabled button.)
    Step("click the disabled OK with the mouse");
    SetForegroundWindow(tool.hDlg);
    ClickWithMouse(GetDlgItem(tool.hDlg, IDOK));
    Sleep(300);
    Settle(tool.hDlg);
    HWND hBox = NULL;
    FindToolWindows(&tool, &hBox);
    EXPECT(hBox == NULL && IsWindowVisible(tool.hDlg), "disabled OK did something");
    CloseWithout(&tool, CLOSE_CANCEL);
    ExpectExit(&tool);
    ExpectNoScript(other);
}

// In a tool just opened with nothing set up, the user ticks all three and
// presses 設定する: both entries hold shortFolder.
static void SaveAllTicked(Tool *tool, LPCSTR shortFolder)
{
    ExpectDialog(tool, 0, 0, 0, TRUE);
    Tick(tool, IDC_VIEW_IMAGE);
    Tick(tool, IDC_LIST_IMAGES);
    Tick(tool, IDC_SENDTO);
    PressOk(tool, MESSAGE_SUCCESS);
    ExpectExit(tool);
    ExpectMenuEntry(0, shortFolder);
    ExpectMenuEntry(1, shortFolder);
}

// From a product folder a user who never ran the tool registers both
// entries and the shortcut. Gives the folder's short form and the
// shortcut's target.
static void RegisterAll(LPCSTR folder, LPSTR shortFolder, LPSTR target)
{
    ShortForm(folder, shortFolder);

    Tool tool;
    Open(&tool, folder, "", folder);
    SaveAllTicked(&tool, shortFolder);
    ScriptTarget(folder, target);
    ExpectShortcut(target);
}

// Registers everything from a product folder, then moves the product
// elsewhere. Gives the new folder, its short form and the shortcut's target
// as registered.
static void RegisterAllThenMove(LPSTR newFolder, LPSTR shortNew, LPSTR oldTarget)
{
    char oldFolder[MAX_PATH], shortOld[MAX_PATH];
    TestFolder(oldFolder, "Old Place\\Lorvi-Q Viewer");
    TestFolder(newFolder, "New Place\\Lorvi-Q Viewer");
    MakeToolFolder(oldFolder, ALL_PRODUCT_FILES);
    RegisterAll(oldFolder, shortOld, oldTarget);

    Step("move the product to %s", newFolder);
    MakeToolFolder(newFolder, ALL_PRODUCT_FILES);
    ShortForm(newFolder, shortNew);
    DeleteFolderTree(oldFolder);
}

// The product moved, opened from its new folder and left by closeWay: the
// load pass alone has repointed everything.
static void MovedTool(CloseWay closeWay)
{
    char newFolder[MAX_PATH], shortNew[MAX_PATH], target[MAX_PATH];
    RegisterAllThenMove(newFolder, shortNew, target);

    Tool tool;
    Open(&tool, newFolder, "", newFolder);
    ExpectDialog(&tool, 1, 1, 1, TRUE);
    CloseWithout(&tool, closeWay);
    ExpectExit(&tool);

    ExpectMenuEntry(0, shortNew);
    ExpectMenuEntry(1, shortNew);
    ScriptTarget(newFolder, target);
    ExpectShortcut(target);
    ExpectNoScript(newFolder);
}

static void MovedToolCancel(void) { MovedTool(CLOSE_CANCEL); }
static void MovedToolEscape(void) { MovedTool(CLOSE_ESCAPE); }
static void MovedToolCloseBox(void) { MovedTool(CLOSE_BOX); }

// The Send To shortcut: created, saved again from another current
// directory that has the script, removed.
static void SendToShortcut(void)
{
    char folder[MAX_PATH], elsewhere[MAX_PATH], target[MAX_PATH];
    TestFolder(folder, "Lorvi-Q Viewer");
    TestFolder(elsewhere, "Scripts Elsewhere");
    MakeToolFolder(folder, ALL_PRODUCT_FILES);
    MakeProductFolder(elsewhere, SEND_TO_SCRIPT);

    Tool tool;
    Open(&tool, folder, "", folder);
    Tick(&tool, IDC_SENDTO);
    PressOk(&tool, MESSAGE_SUCCESS);
    ExpectExit(&tool);
    ScriptTarget(folder, target);
    ExpectShortcut(target);
    ExpectNoMenuKey(0);
    ExpectNoMenuKey(1);

    // The target follows the current directory, not the tool folder.
    Open(&tool, folder, "", elsewhere);
    ExpectDialog(&tool, 0, 0, 1, TRUE);
    CloseWithout(&tool, CLOSE_CANCEL);
    ExpectExit(&tool);
    ScriptTarget(elsewhere, target);
    ExpectShortcut(target);

    Open(&tool, folder, "", folder);
    ExpectDialog(&tool, 0, 0, 1, TRUE);
    Tick(&tool, IDC_SENDTO);
    PressOk(&tool, MESSAGE_SUCCESS);
    ExpectExit(&tool);
    ExpectNoShortcut();
}

// Current directory at a drive root. The tool appends its backslash all the
// same and hands C:\\LORVIQ3.WSF to the link object, which keeps the path in
// its full form: the shortcut reads back, and lies in the file, as
// C:\LORVIQ3.WSF. A target in the root is what the user gets.
static void DriveRootCurrentDirectory(void)
{
    char folder[MAX_PATH], driveFolder[MAX_PATH], target[MAX_PATH];
    TestFolder(folder, "Lorvi-Q Viewer");
    MakeToolFolder(folder, ALL_PRODUCT_FILES);

    // A root that holds the script: C:\ where the user may put a file there
    // (under Wine, which runs everything as an administrator); for a
    // standard user on Windows, a folder given a drive letter of its own,
    // as subst does, from L on. A script already in C:\ is someone's own
    // (one of the driver's bytes a run before left was removed before the
    // scenario started): it is neither overwritten nor deleted. The
    // driver's goes with what the tool made, at the scenario's end or at a
    // fixture (ResetAccount), or in the next run, should this one be cut
    // short.
    char drive[] = "C:", root[] = "C:\\";
    BOOL mapped = GetFileAttributesA(DriveRootScript) != INVALID_FILE_ATTRIBUTES;
    if (!mapped) {
        WriteFileBytes(DriveRootScript, DriveRootScriptText);
        mapped = !IsFile(DriveRootScript);
    }
    if (mapped) {
        TestFolder(driveFolder, "Drive Root");
        MakeProductFolder(driveFolder, SEND_TO_SCRIPT);
        for (drive[0] = 'L'; drive[0] <= 'Z'; drive[0]++) {
            root[0] = drive[0];
            if (GetDriveTypeA(root) == DRIVE_NO_ROOT_DIR)
                break;
        }
        if (drive[0] > 'Z' || !DefineDosDeviceA(0, drive, driveFolder))
            FixtureFailed("cannot give %s a drive letter (error %lu)", driveFolder, GetLastError());
        Step("%s is %s", root, driveFolder);
    }

    Tool tool;
    Open(&tool, folder, "", root);
    Tick(&tool, IDC_SENDTO);
    PressOk(&tool, MESSAGE_SUCCESS);
    ExpectExit(&tool);
    ScriptTarget(root, target);
    ExpectShortcut(target);

    if (mapped)
        DefineDosDeviceA(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, drive, driveFolder);
}

// An application-data folder with ソ (0x83 0x5C) in its name: that 0x5C
// stays single, the separators are doubled.
static void AppDataWithTrailByte(void)
{
    char folder[MAX_PATH], appData[MAX_PATH], dataFolder[MAX_PATH];
    TestFolder(folder, "Lorvi-Q Viewer");
    MakeToolFolder(folder, ALL_PRODUCT_FILES);
    TestFolder(appData, "ソフト\\AppData");
    MakeFolders(appData);

    // Windows takes the folder from User Shell Folders; it is put back after.
    RegRead saved = ReadRegValue(ExpectedUserShellFoldersKey, "AppData");
    if (!saved.exists)
        FixtureFailed("no AppData value under User Shell Folders");
    WriteRegValue(ExpectedUserShellFoldersKey, "AppData", REG_EXPAND_SZ,
                  std::string(appData, lstrlenA(appData) + 1));

    char got[MAX_PATH];
    GetAppDataFolder(got);
    CheckText("application-data folder (fixture)", appData, got);

    Tool tool;
    Open(&tool, folder, "", folder);
    PressOk(&tool, MESSAGE_SUCCESS);
    ExpectExit(&tool);

    // "C:\lq e2e\ソフト\AppData\lorviq\filter.dat", escaped by hand.
    ExpectScript(folder, "C:\\\\lq e2e\\\\\x83\x5c" "フト\\\\AppData\\\\lorviq\\\\filter.dat");
    lstrcpyA(dataFolder, JoinForTest(appData, "lorviq").c_str());
    EXPECT(IsFolder(dataFolder), "data folder %s missing", dataFolder);

    WriteRegValue(ExpectedUserShellFoldersKey, "AppData", saved.type, saved.data);
}

// The product in a folder whose name holds 表 (0x95 0x5C): the tool must
// not take that byte for a separator when it finds its own folder.
static void ToolFolderWithTrailByte(void)
{
    char folder[MAX_PATH], shortFolder[MAX_PATH];
    TestFolder(folder, "画像表示\\Lorvi-Q Viewer");
    MakeToolFolder(folder, ALL_PRODUCT_FILES);
    ShortForm(folder, shortFolder);

    Tool tool;
    Open(&tool, folder, "", folder);
    Tick(&tool, IDC_LIST_IMAGES);
    PressOk(&tool, MESSAGE_SUCCESS);
    ExpectExit(&tool);
    ExpectNoMenuKey(0);
    ExpectMenuEntry(1, shortFolder);
    ExpectScriptForAppData(folder);
}

// A path.js that can't be rewritten (another program holds it open without
// sharing): it stays as it was, the entry is written all the same, and the
// message says that not everything was changed. (A read-only attribute
// would not do here: Wine run as root writes such a file all the same.)
static void LockedScript(void)
{
    char folder[MAX_PATH], shortFolder[MAX_PATH], script[MAX_PATH];
    TestFolder(folder, "Lorvi-Q Viewer");
    MakeToolFolder(folder, ALL_PRODUCT_FILES);
    ShortForm(folder, shortFolder);
    lstrcpyA(script, JoinForTest(folder, "path.js").c_str());
    WriteFileBytes(script, OldScriptLine);
    HANDLE hLock = CreateFileA(script, GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    EXPECT(hLock != INVALID_HANDLE_VALUE, "fixture: cannot hold %s open", script);

    Tool tool;
    Open(&tool, folder, "", folder);
    Tick(&tool, IDC_VIEW_IMAGE);
    PressOk(&tool, MESSAGE_PARTIAL);
    ExpectExit(&tool);
    CloseHandle(hLock);
    ExpectMenuEntry(0, shortFolder);
    ExpectScript(folder, "old");
}

// Whatever the command line says, the tool does the same.
static void CommandLineIgnored(void)
{
    static const char *commandLines[] = {
        "/uninstall",
        "/S /D=C:\\Windows",
        "lorviq.htm lorviq2.htm lorviq3.wsf",
        "\"C:\\no such folder\\lq_setup.exe\" -remove",
    };
    char folder[MAX_PATH], shortFolder[MAX_PATH], target[MAX_PATH];
    TestFolder(folder, "Lorvi-Q Viewer");
    MakeToolFolder(folder, ALL_PRODUCT_FILES);
    ShortForm(folder, shortFolder);
    ScriptTarget(folder, target);

    for (int i = 0; i < 4; i++) {
        Step("case %d: command line %s", i, commandLines[i]);
        ResetUser();
        MakeToolFolder(folder, ALL_PRODUCT_FILES);
        Tool tool;
        Open(&tool, folder, commandLines[i], folder);
        ExpectDialog(&tool, 0, 0, 0, TRUE);
        Tick(&tool, IDC_VIEW_IMAGE);
        Tick(&tool, IDC_SENDTO);
        PressOk(&tool, MESSAGE_SUCCESS);
        ExpectExit(&tool);
        ExpectMenuEntry(0, shortFolder);
        ExpectNoMenuKey(1);
        ExpectShortcut(target);
        ExpectScriptForAppData(folder);

        // And opening again with it, then leaving, changes nothing either.
        Open(&tool, folder, commandLines[i], folder);
        ExpectDialog(&tool, 1, 0, 1, TRUE);
        CloseWithout(&tool, CLOSE_CANCEL);
        ExpectExit(&tool);
        ExpectMenuEntry(0, shortFolder);
        ExpectShortcut(target);
    }
}

// A file named lorviq where the data folder belongs: the tool makes no
// folder of it and leaves it as it is, and says that not all went well,
// whether or not anything was ticked.
static void DataFolderIsAFile(void)
{
    char folder[MAX_PATH], shortFolder[MAX_PATH], dataFolder[MAX_PATH], script[MAX_PATH];
    TestFolder(folder, "Lorvi-Q Viewer");
    MakeToolFolder(folder, ALL_PRODUCT_FILES);
    ShortForm(folder, shortFolder);
    lstrcpyA(script, JoinForTest(folder, "path.js").c_str());
    GetAppDataFolder(dataFolder);
    lstrcpyA(dataFolder, JoinForTest(dataFolder, "lorviq").c_str());

    for (int ticked = 0; ticked < 2; ticked++) {
        Step("case: %s, a file at %s", ticked ? "first entry ticked" : "nothing ticked", dataFolder);
        WriteFileBytes(dataFolder, FileInDataFolderPlace);
        DeleteFileA(script);
        Tool tool;
        Open(&tool, folder, "", folder);
        ExpectDialog(&tool, 0, 0, 0, TRUE);
        if (ticked)
            Tick(&tool, IDC_VIEW_IMAGE);
        PressOk(&tool, MESSAGE_PARTIAL);
        ExpectExit(&tool);
        if (ticked)
            ExpectMenuEntry(0, shortFolder);
        else
            ExpectNoMenuKey(0);
        EXPECT(IsFile(dataFolder), "%s is no longer the file it was", dataFolder);
        CheckText("the file where the data folder belongs", FileInDataFolderPlace, ReadFileBytes(dataFolder).c_str());
        // path.js is written all the same.
        EXPECT(IsFile(script), "%s missing", script);
        DeleteFileA(dataFolder);
        if (ticked) {
            // Leave as found: the next case starts with nothing registered.
            RegDeleteKeyA(HKEY_CURRENT_USER, ExpectedViewImageKey);
        }
    }
}

// The product moved, and the "SendTo" value pointing at a folder that can't
// be looked at: opening the tool repoints the entries at once; the shortcut,
// which the tool could not see, is left as it was. How long the tool took
// to come up is said as a step.
static void SendToOutOfReach(LPCSTR sendTo)
{
    char newFolder[MAX_PATH], shortNew[MAX_PATH], target[MAX_PATH];
    RegisterAllThenMove(newFolder, shortNew, target);

    char sendToBefore[MAX_PATH];
    GetSendToFolder(sendToBefore);
    if (!OnThisMachine(sendTo))
        FixtureFailed("%s is on another host: the tests name no host but this machine", sendTo);
    Step("name %s as the Send To folder", sendTo);
    SetSendToFolder(sendTo);

    Tool tool;
    DWORD started = GetTickCount();
    Open(&tool, newFolder, "", newFolder);
    Step("the dialog came up after %lu ms", GetTickCount() - started);
    ExpectDialog(&tool, 1, 1, 0, TRUE);
    CloseWithout(&tool, CLOSE_CANCEL);
    ExpectExit(&tool);

    SetSendToFolder(sendToBefore);
    ExpectMenuEntry(0, shortNew);
    ExpectMenuEntry(1, shortNew);
    ExpectShortcut(target);
    ExpectNoScript(newFolder);
}

// A share that is not there, on this machine's own loopback address: no
// name is looked up and nothing leaves the machine (Windows says error 67,
// or 53 where its file-sharing server is off; Wine 66). And a name Windows
// refuses (error 123).
static void SendToShareOutOfReach(void) { SendToOutOfReach(UnreachableSendTo); }
static void SendToNameRefused(void) { SendToOutOfReach("C:\\lq e2e\\Send|To"); }

// The dialog worked with the keyboard alone: the focus starts on the first
// box, Space ticks the box in focus, Tab walks the boxes and the buttons in
// the template's order and comes round again, Enter presses 設定する from a
// box, Escape cancels.
static void KeyboardOnly(void)
{
    static const int tabOrder[] = { IDC_VIEW_IMAGE, IDC_LIST_IMAGES, IDC_SENDTO, IDOK, IDCANCEL, IDC_VIEW_IMAGE };
    char folder[MAX_PATH], shortFolder[MAX_PATH], target[MAX_PATH];
    TestFolder(folder, "Lorvi-Q Viewer");
    MakeToolFolder(folder, ALL_PRODUCT_FILES);
    ShortForm(folder, shortFolder);
    ScriptTarget(folder, target);

    Tool tool;
    Open(&tool, folder, "", folder);
    ExpectDialog(&tool, 0, 0, 0, TRUE);
    SetForegroundWindow(tool.hDlg);
    Settle(tool.hDlg);
    ExpectFocus(&tool, IDC_VIEW_IMAGE);
    PressKey(&tool, VK_SPACE, "Space");
    ExpectDialog(&tool, 1, 0, 0, TRUE);
    for (int i = 1; i < 6; i++) {
        PressKey(&tool, VK_TAB, "Tab");
        ExpectFocus(&tool, tabOrder[i]);
    }
    PressKey(&tool, VK_TAB, "Tab");
    PressKey(&tool, VK_TAB, "Tab");
    ExpectFocus(&tool, IDC_SENDTO);
    PressKey(&tool, VK_SPACE, "Space");
    ExpectDialog(&tool, 1, 0, 1, TRUE);

    Step("press Enter");
    SendKey(VK_RETURN);
    HWND hBox = WaitForMessageBox(&tool);
    ExpectMessage(&tool, hBox, MESSAGE_SUCCESS, TRUE);
    ExpectExit(&tool);
    ExpectMenuEntry(0, shortFolder);
    ExpectNoMenuKey(1);
    ExpectShortcut(target);

    // Escape leaves without writing what the keys changed.
    Open(&tool, folder, "", folder);
    ExpectDialog(&tool, 1, 0, 1, TRUE);
    SetForegroundWindow(tool.hDlg);
    Settle(tool.hDlg);
    ExpectFocus(&tool, IDC_VIEW_IMAGE);
    PressKey(&tool, VK_SPACE, "Space");
    ExpectDialog(&tool, 0, 0, 1, TRUE);
    Step("press Escape");
    SendKey(VK_ESCAPE);
    ExpectExit(&tool);
    ExpectMenuEntry(0, shortFolder);
    ExpectShortcut(target);
    ExpectScriptForAppData(folder);
}

// Started from where a download put it: the three set up from the Lorvi-Q
// folder, then the tool opened from the folder Explorer copies an exe into
// when asked to open it inside a zip, the current directory too, without
// the product. Nothing there to point at: the not-found message at
// opening, every box clear and 設定する disabled; Cancel leaves the shortcut
// and the entries as they were.
static void OpenedFromZipFolder(void)
{
    char product[MAX_PATH], shortProduct[MAX_PATH], target[MAX_PATH], zipFolder[MAX_PATH];
    TestFolder(product, "Lorvi-Q Viewer");
    TestFolder(zipFolder, "Users\\lq\\AppData\\Local\\Temp\\Temp1_lq_setup-1.0.0.6.zip");
    MakeToolFolder(product, ALL_PRODUCT_FILES);
    RegisterAll(product, shortProduct, target);
    MakeToolFolder(zipFolder, NO_PRODUCT_FILES);

    Tool tool;
    OpenExpectingNotFound(&tool, zipFolder, zipFolder);
    ExpectDialog(&tool, 0, 0, 0, FALSE);
    CloseWithout(&tool, CLOSE_CANCEL);
    ExpectExit(&tool);

    ExpectMenuEntry(0, shortProduct);
    ExpectMenuEntry(1, shortProduct);
    ExpectShortcut(target);
    ExpectNoScript(zipFolder);
}

// From a Downloads folder, nothing of the product beside the tool: only the
// Send To box ticked, 設定する. The script is not there: the not-found
// message instead of the success message, and no shortcut.
static void SendToFromDownloads(void)
{
    char downloads[MAX_PATH];
    TickWhereNothingIs(downloads, "Users\\lq\\Downloads", IDC_SENDTO);
}

// The marks the DLLs planted in folder under names left when a program
// loaded them (each holds that program's path): none when by is NULL, else
// every one, left by that program.
static void ExpectMarks_(int line, LPCSTR folder, const char *const *names, int count, LPCSTR by)
{
    for (int i = 0; i < count; i++) {
        BOOL loaded = FALSE;
        std::string loader = ReadFileBytes(JoinForTest(folder, std::string(names[i]) + ".dll.loaded").c_str(), &loaded);
        if (!by)
            CHECK(!loaded, "the planted %s.dll was loaded, by %s", names[i], loader.c_str());
        else
            CHECK(loaded && !lstrcmpiA(loader.c_str(), by), "the planted %s.dll: mark %s, expected one by %s",
                  names[i], loaded ? loader.c_str() : "none", by);
    }
}
#define ExpectMarks(...) ExpectMarks_(LQ_HERE, __VA_ARGS__)

// Whether the tool under test takes the Windows 7 branch: a build that does
// not look SetDefaultDllDirectories up (the test build of that branch), or
// a Windows without the call.
static BOOL TakesWindows7Branch(void)
{
    static const char LookedUp[] = "\0SetDefaultDllDirectories";
    std::string exe = ReadFileBytes(ToolSource);
    return exe.find(std::string(LookedUp, sizeof(LookedUp))) == std::string::npos ||
           GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories") == NULL;
}

// With its dialog up, the tool has each DLL of ExpectedPreloadedDlls that
// this Windows has loaded from the system folder (SysWOW64 for a 32-bit
// program on a 64-bit Windows).
static void ExpectPreloaded_(int line, Tool *tool)
{
    char folders[2][MAX_PATH] = { "", "" };
    GetSystemDirectoryA(folders[0], MAX_PATH);
    typedef UINT (WINAPI *GetWow64DirectoryProc)(LPSTR, UINT);
    GetWow64DirectoryProc getWow64Directory = (GetWow64DirectoryProc)(void *)GetProcAddress(
        GetModuleHandleA("kernel32.dll"), "GetSystemWow64DirectoryA");
    if (getWow64Directory == NULL || getWow64Directory(folders[1], MAX_PATH) == 0)
        folders[1][0] = '\0';

    // A snapshot may fail while the process loads a module: try again.
    HANDLE snapshot = INVALID_HANDLE_VALUE;
    for (int tries = 0; tries < 100 && snapshot == INVALID_HANDLE_VALUE; tries++) {
        snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, tool->pi.dwProcessId);
        if (snapshot == INVALID_HANDLE_VALUE && GetLastError() != ERROR_BAD_LENGTH)
            break;
    }
    if (snapshot == INVALID_HANDLE_VALUE) {
        Fail(line, "cannot list the tool's modules (error %lu)", GetLastError());
        return;
    }
    std::string loaded;  // every module's path, each followed by "|"
    MODULEENTRY32 module;
    module.dwSize = sizeof(module);
    for (BOOL more = Module32First(snapshot, &module); more; more = Module32Next(snapshot, &module)) {
        CharLowerA(module.szExePath);
        loaded += std::string(module.szExePath) + "|";
    }
    CloseHandle(snapshot);

    int present = 0;
    for (const char *name : ExpectedPreloadedDlls) {
        BOOL found = FALSE, there = FALSE;
        for (int f = 0; f < 2; f++) {
            if (folders[f][0] == '\0')
                continue;
            std::string path = JoinForTest(folders[f], name);
            there = there || IsFile(path.c_str());
            CharLowerA(&path[0]);
            found = found || loaded.find(path + "|") != std::string::npos;
        }
        if (!there)
            continue;  // a DLL this Windows lacks is no DLL to plant either
        present++;
        CHECK(found, "%s not loaded from the system folder", name);
    }
    Step("%d of the %d DLLs the tool loads first are on this Windows",
         present, (int)(sizeof(ExpectedPreloadedDlls) / sizeof(ExpectedPreloadedDlls[0])));
}
#define ExpectPreloaded(...) ExpectPreloaded_(LQ_HERE, __VA_ARGS__)

// DLLs planted beside the tool under the names of system DLLs that system
// code loads by bare name at run time, as a download folder may hold them.
// Windows searches a program's own folder first for such names; Wine takes
// a DLL from there only where its load order says native first, which the
// tool and the control are given by their program names (Wine replaces a
// WINEDLLOVERRIDES set in a child's environment block with the parent's
// own, which keeps Mono and Gecko off). The three ticked and saved: no mark. The control, placed in the
// same folder and given the same order, loads each name on purpose and
// must leave every mark, so the scenario cannot pass by seeing nothing.
static void DllsPlantedBesideTool(void)
{
    // The names Wine can show: it loads uxtheme for Common Controls 6 after
    // the tool's first line has run, and oleaut32 as an import of a DLL the
    // Windows 7 branch loads by its full path (the test build of the tool
    // runs that branch). Its user32 pulls version and imm32 in before that
    // line, and its comctl32 loads msimg32 outside the tool's restriction:
    // those would be loaded whatever the tool did.
    static const char *const Names[] = { "uxtheme", "oleaut32" };
    const int NameCount = sizeof(Names) / sizeof(Names[0]);
    char folder[MAX_PATH], shortFolder[MAX_PATH], target[MAX_PATH], driverFolder[MAX_PATH];
    TestFolder(folder, "Users\\lq\\Downloads\\Lorvi-Q Viewer");
    MakeToolFolder(folder, ALL_PRODUCT_FILES);

    // The marker DLL and the control are built beside the driver; a copy of
    // the driver without them fails here and goes on with the next scenario.
    DWORD length = GetModuleFileNameA(NULL, driverFolder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH || !PathRemoveFileSpecA(driverFolder))
        FixtureFailed("cannot tell the driver's folder");
    std::string marker = JoinForTest(driverFolder, "planted_dll.dll");
    std::string control = JoinForTest(folder, LoadOrderPrograms[1]);
    if (!IsFile(marker.c_str()) ||
        !CopyFileA(JoinForTest(driverFolder, LoadOrderPrograms[1]).c_str(), control.c_str(), FALSE)) {
        Fail(LQ_HERE, "planted_dll.dll and %s belong beside the driver, in %s", LoadOrderPrograms[1],
             driverFolder);
        return;
    }
    std::string names;
    for (int i = 0; i < NameCount; i++) {
        std::string planted = JoinForTest(folder, std::string(Names[i]) + ".dll");
        if (!CopyFileA(marker.c_str(), planted.c_str(), FALSE))
            FixtureFailed("cannot copy %s to %s", marker.c_str(), planted.c_str());
        names += std::string(i ? " " : "") + Names[i];
    }
    Step("plant %s beside the tool", names.c_str());
    if (RunningUnderWine()) {
        Step("give %s and %s native-first for those names", LoadOrderPrograms[0], LoadOrderPrograms[1]);
        static const char Order[] = "native,builtin";
        for (int p = 0; p < 2; p++) {
            std::string key = JoinForTest(WineProgramKey(LoadOrderPrograms[p]), "DllOverrides");
            for (int i = 0; i < NameCount; i++)
                WriteRegValue(key.c_str(), Names[i], REG_SZ, std::string(Order, sizeof(Order)));
        }
    }

    RegisterAll(folder, shortFolder, target);
    ExpectMarks(folder, Names, NameCount, NULL);
    if (TakesWindows7Branch()) {
        Tool tool;
        Open(&tool, folder, "", folder);
        ExpectPreloaded(&tool);
        CloseWithout(&tool, CLOSE_CANCEL);
        ExpectExit(&tool);
    }

    Step("start the control: %s %s", control.c_str(), names.c_str());
    PROCESS_INFORMATION pi;
    if (!StartProgram(control.c_str(), names.c_str(), folder, &pi))
        FixtureFailed("cannot start %s (error %lu)", control.c_str(), GetLastError());
    DWORD waited = WaitForSingleObject(pi.hProcess, WaitLimit);
    DWORD missed = 0xdeadbeef;
    GetExitCodeProcess(pi.hProcess, &missed);
    if (waited != WAIT_OBJECT_0)
        TerminateProcess(pi.hProcess, 99);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    EXPECT(waited == WAIT_OBJECT_0 && missed == 0, "the control: wait %lu, %lu names not loaded", waited, missed);
    ExpectMarks(folder, Names, NameCount, control.c_str());
}

// Whether a program whose manifest asks en-US's code page gets it: Wine
// and Windows 11 and Server 2022 (build 20348 and later) honour the
// request; Windows 10 gives the system's code page.
static BOOL AskedCodePageHonoured(void)
{
    typedef LONG (WINAPI *RtlGetVersionProc)(OSVERSIONINFOW *);
    RtlGetVersionProc getVersion = (RtlGetVersionProc)(void *)GetProcAddress(
        GetModuleHandleA("ntdll.dll"), "RtlGetVersion");
    OSVERSIONINFOW version;
    memset(&version, 0, sizeof(version));
    version.dwOSVersionInfoSize = sizeof(version);
    return RunningUnderWine() || (getVersion != NULL && getVersion(&version) == 0 &&
                                  version.dwBuildNumber >= 20348);
}

// Copies the program source to copy with its manifest asking en-US's code
// page (1252) instead of ja-JP's, the same length, as a Windows of another
// language gives a program its own code page.
static void CopyAskingEnUs(LPCSTR source, LPCSTR copy)
{
    // Put together here, so that the driver, a source too, holds it only
    // in its manifest.
    const std::string asked = std::string(">") + "ja-JP" + "<";
    std::string exe = ReadFileBytes(source);
    size_t at = exe.find(asked);
    if (at == std::string::npos || exe.find(asked, at + 1) != std::string::npos)
        FixtureFailed("%s: not one %s in its manifest", source, asked.c_str());
    exe.replace(at, asked.size(), ">en-US<");
    WriteFileBytes(copy, exe);
}

// Everything set up by the tool, then the tool started on a Windows that
// gives it another code page (1252, through its manifest): the refusal in
// UTF-16 comes up before any dialog, OK on it ends the tool with 0, and
// every entry, the shortcut and path.js stay exactly as they were. Where
// the copy gets the system's code page, 932 (Windows 10 in Japanese), it
// is the tool as ever: its dialog, all three ticked.
static void OtherCodePage(void)
{
    char folder[MAX_PATH], shortFolder[MAX_PATH], target[MAX_PATH], other[MAX_PATH];
    TestFolder(folder, "Lorvi-Q Viewer");
    TestFolder(other, "Other Windows\\Lorvi-Q Viewer");
    MakeToolFolder(folder, ALL_PRODUCT_FILES);
    RegisterAll(folder, shortFolder, target);
    std::string script = ReadFileBytes(JoinForTest(folder, "path.js").c_str());
    MakeProductFolder(other, ALL_PRODUCT_FILES);
    CopyAskingEnUs(ToolSource, JoinForTest(other, "lq_setup.exe").c_str());
    BOOL refused = AskedCodePageHonoured() || SystemCodePage() != 932;
    Step("a copy of the tool whose manifest asks en-US's code page, in %s: %s", other,
         refused ? "it gets 1252" : "this Windows gives it its own, 932");

    Tool tool;
    if (refused) {
        OpenExpectingRefusal(&tool, other, other);
        ExpectExit(&tool);
        ExpectMenuEntry(0, shortFolder);
        ExpectMenuEntry(1, shortFolder);
        ExpectShortcut(target);
        ExpectNoScript(other);
        std::string now = ReadFileBytes(JoinForTest(folder, "path.js").c_str());
        CheckBytes("path.js as it was", script.data(), (int)script.size(), now.data(), (int)now.size());
    } else {
        Open(&tool, other, "", other);
        ExpectDialog(&tool, 1, 1, 1, TRUE);
        CloseWithout(&tool, CLOSE_CANCEL);
        ExpectExit(&tool);
    }
}

// A folder under TestRoot with a UTF-16 name that code page 932 lacks
// (name may hold backslashes: each level is made), made with the UTF-16
// calls: its UTF-16 path, the 8.3 path the ANSI calls reach it by, and
// the best fit those calls make of its name, which names another folder
// or none.
struct WideFolder {
    WCHAR wide[MAX_PATH];
    char shortPath[MAX_PATH];
    char bestFit[MAX_PATH];
};

static void MakeWideFolder(WideFolder *folder, LPCWSTR name)
{
    MakeFolders(TestRoot);
    MultiByteToWideChar(CP_ACP, 0, TestRoot, -1, folder->wide, MAX_PATH);
    if (lstrlenW(folder->wide) + 1 + lstrlenW(name) >= MAX_PATH)
        FixtureFailed("a folder name too long");
    lstrcatW(folder->wide, L"\\");
    lstrcatW(folder->wide, name);
    for (WCHAR *p = folder->wide + lstrlenW(folder->wide) - lstrlenW(name); *p; p++) {
        if (*p == L'\\') {
            *p = 0;
            CreateDirectoryW(folder->wide, NULL);
            *p = L'\\';
        }
    }
    CreateDirectoryW(folder->wide, NULL);

    // Either the code page lacks a character of it, or the name is longer
    // than MAX_PATH bytes in it.
    BOOL lost = FALSE;
    if (!WideCharToMultiByte(CP_ACP, 0, folder->wide, -1, folder->bestFit, MAX_PATH, NULL, NULL))
        wsprintfA(folder->bestFit, "a folder of %d UTF-16 units, too long in code page %u",
                  lstrlenW(folder->wide), GetACP());
    if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, folder->wide, -1, folder->shortPath,
                            MAX_PATH, NULL, &lost) && !lost)
        FixtureFailed("code page %u can say %s", GetACP(), folder->bestFit);
    WCHAR shortWide[MAX_PATH];
    DWORD length = GetShortPathNameW(folder->wide, shortWide, MAX_PATH);
    lost = FALSE;
    if (length == 0 || length >= MAX_PATH ||
        !WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, shortWide, -1, folder->shortPath,
                             MAX_PATH, NULL, &lost) || lost)
        FixtureFailed("%s has no 8.3 name in the code page", folder->bestFit);
    Step("made %s, the ANSI calls' best fit of its name; its 8.3 name is %s", folder->bestFit,
         folder->shortPath);
}

// The folders the tool takes from Windows, each given a name that code
// page 932 lacks in a scenario of its own.
enum WideUse { WIDE_TOOL_FOLDER, WIDE_CURRENT_DIRECTORY, WIDE_APP_DATA, WIDE_SEND_TO };

// Writes a string value of HKCU in UTF-16, as the shell does.
static void WriteWideRegValue(LPCSTR keyPath, LPCWSTR valueName, DWORD type, LPCWSTR data)
{
    HKEY hKey;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath, 0, NULL, 0, KEY_SET_VALUE, NULL, &hKey, NULL) ||
        RegSetValueExW(hKey, valueName, 0, type, (const BYTE *)data,
                       (DWORD)((lstrlenW(data) + 1) * sizeof(WCHAR)))) 
        FixtureFailed("cannot write a value under %s", keyPath);
    RegCloseKey(hKey);
}

// The user ticks the three boxes and presses 設定する with one folder under
// a name the code page lacks: everything is done through its 8.3 name,
// and the success message says so.
static void DoneThroughShortName(WideUse use, LPCWSTR name)
{
    WideFolder wide;
    MakeWideFolder(&wide, name);
    char folder[MAX_PATH], shortFolder[MAX_PATH], current[MAX_PATH], target[MAX_PATH];
    TestFolder(folder, "Lorvi-Q Viewer");
    if (use == WIDE_TOOL_FOLDER)
        lstrcpyA(folder, wide.shortPath);
    MakeToolFolder(folder, ALL_PRODUCT_FILES);
    ShortForm(folder, shortFolder);
    WCHAR wideTool[MAX_PATH], wideCurrent[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, folder, -1, wideTool, MAX_PATH);
    if (use == WIDE_TOOL_FOLDER)
        lstrcpyW(wideTool, wide.wide);
    lstrcpyW(wideCurrent, wideTool);
    lstrcpyA(current, folder);
    if (use == WIDE_CURRENT_DIRECTORY) {
        MakeProductFolder(wide.shortPath, SEND_TO_SCRIPT);
        lstrcpyW(wideCurrent, wide.wide);
        lstrcpyA(current, wide.shortPath);
    }

    // Put back after; a run cut short has them put back by the next one.
    RegRead savedAppData = ReadRegValue(ExpectedUserShellFoldersKey, "AppData");
    char sendToBefore[MAX_PATH];
    GetSendToFolder(sendToBefore);
    if (use == WIDE_APP_DATA) {
        if (!savedAppData.exists)
            FixtureFailed("no AppData value under User Shell Folders");
        WriteWideRegValue(ExpectedUserShellFoldersKey, L"AppData", REG_EXPAND_SZ, wide.wide);
    }
    if (use == WIDE_SEND_TO)
        WriteWideRegValue(ExpectedShellFoldersKey, L"SendTo", REG_SZ, wide.wide);

    Tool tool;
    OpenWide(&tool, wideTool, wideCurrent, wide.bestFit);
    SaveAllTicked(&tool, shortFolder);
    ScriptTarget(current, target);
    if (use == WIDE_SEND_TO) {
        std::string link = JoinForTest(wide.shortPath, ExpectedShortcutName);
        LinkRead read = ReadShellLink(link.c_str());
        EXPECT(read.loaded, "no shortcut %s", link.c_str());
        CheckText("the shortcut's target", target, read.target.c_str());
        DeleteFileA(link.c_str());
    } else {
        ExpectShortcut(target);
    }
    if (use == WIDE_APP_DATA) {
        std::string dataFolder = JoinForTest(wide.shortPath, "lorviq"), escaped;
        for (char c : JoinForTest(dataFolder, "filter.dat")) {
            escaped += c;
            if (c == '\\')
                escaped += c;
        }
        ExpectScript(folder, escaped.c_str());
        EXPECT(IsFolder(dataFolder.c_str()), "data folder %s missing", dataFolder.c_str());
        WriteRegValue(ExpectedUserShellFoldersKey, "AppData", savedAppData.type, savedAppData.data);
    } else {
        ExpectScriptForAppData(folder);
    }
    if (use == WIDE_SEND_TO)
        SetSendToFolder(sendToBefore);
    // The ANSI calls cannot name it: it goes through its 8.3 name.
    DeleteFolderTree(wide.shortPath);
}

// 70 kanji, a backslash and 70 more: 141 UTF-16 units, 281 bytes in code
// page 932, so that the folder's long form does not fit in MAX_PATH bytes.
static void LongKanjiName(LPWSTR name)
{
    for (int i = 0; i < 70; i++) {
        name[i] = 0x753B;       // 画
        name[71 + i] = 0x50CF;  // 像
    }
    name[70] = L'\\';
    name[141] = 0;
}

static void DoneThroughShortNameOfLongName(WideUse use)
{
    WCHAR name[142];
    LongKanjiName(name);
    DoneThroughShortName(use, name);
}

static void ToolFolderTooLongForCodePage(void) { DoneThroughShortNameOfLongName(WIDE_TOOL_FOLDER); }
static void CurrentDirectoryTooLongForCodePage(void) { DoneThroughShortNameOfLongName(WIDE_CURRENT_DIRECTORY); }
static void AppDataTooLongForCodePage(void) { DoneThroughShortNameOfLongName(WIDE_APP_DATA); }
static void SendToTooLongForCodePage(void) { DoneThroughShortNameOfLongName(WIDE_SEND_TO); }

static void ToolFolderOutsideCodePage(void) { DoneThroughShortName(WIDE_TOOL_FOLDER, L"Lorvi-Q Jos\u00E9"); }
static void CurrentDirectoryOutsideCodePage(void) { DoneThroughShortName(WIDE_CURRENT_DIRECTORY, L"\uD55C\uAE00 Scripts"); }
static void AppDataOutsideCodePage(void) { DoneThroughShortName(WIDE_APP_DATA, L"Users\\\u00D8ystein\\AppData"); }
static void SendToOutsideCodePage(void) { DoneThroughShortName(WIDE_SEND_TO, L"SendTo \U0001F4E8"); }

// The tool in a folder whose name's yen signs the code page's best fit
// turns into backslashes, so that its ANSI name is another Lorvi-Q folder:
// everything is done in its own folder, through its 8.3 name, and nothing
// is written in the other one.
static void YenSignToolFolder(void)
{
    char other[MAX_PATH], shortFolder[MAX_PATH], target[MAX_PATH], full[MAX_PATH];
    TestFolder(other, "Lorvi-Q");
    MakeToolFolder(other, ALL_PRODUCT_FILES);
    WideFolder wide;
    MakeWideFolder(&wide, L"t\\x\u00A5..\u00A5..\u00A5Lorvi-Q");
    if (!GetFullPathNameA(wide.bestFit, MAX_PATH, full, NULL))
        FixtureFailed("no full path of %s", wide.bestFit);
    CheckText("the folder the best fit names (fixture)", other, full);
    MakeToolFolder(wide.shortPath, ALL_PRODUCT_FILES);
    ShortForm(wide.shortPath, shortFolder);

    Tool tool;
    OpenWide(&tool, wide.wide, wide.wide, wide.bestFit);
    ExpectDialog(&tool, 0, 0, 0, TRUE);
    Tick(&tool, IDC_VIEW_IMAGE);
    Tick(&tool, IDC_LIST_IMAGES);
    Tick(&tool, IDC_SENDTO);
    PressOk(&tool, MESSAGE_SUCCESS);
    ExpectExit(&tool);

    ExpectMenuEntry(0, shortFolder);
    ExpectMenuEntry(1, shortFolder);
    ScriptTarget(wide.shortPath, target);
    ExpectShortcut(target);
    ExpectScriptForAppData(wide.shortPath);
    ExpectNoScript(other);
    DeleteFolderTree(wide.shortPath);
}

// The 8.3 form of folder (a UTF-16 path ending in a backslash, which keeps
// a final space in its name) in the ANSI code page, where Windows gives one
// that leads back to folder itself. Wine gives the 8.3 form of the folder
// without the space, or none.
static BOOL ShortFormLeadingBack(LPCWSTR folder, LPSTR shortFolder)
{
    WCHAR shortWide[MAX_PATH + 1], back[MAX_PATH + 1];
    DWORD length = GetShortPathNameW(folder, shortWide, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH ||
        GetLongPathNameW(shortWide, back, MAX_PATH + 1) == 0 || lstrcmpiW(back, folder) != 0)
        return FALSE;
    shortWide[length - 1] = 0;  // its backslash
    BOOL lost = FALSE;
    return WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, shortWide, -1, shortFolder, MAX_PATH,
                               NULL, &lost) != 0 && !lost;
}

// Deletes the files of folder (a UTF-16 path ending in a backslash) and
// folder itself: a name that ends in a space is reached only so.
static void DeleteFolderEndingInSpace(LPCWSTR folder)
{
    WCHAR path[MAX_PATH];
    lstrcpyW(path, folder);
    lstrcatW(path, L"*");
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(path, &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                continue;
            lstrcpyW(path, folder);
            lstrcatW(path, found.cFileName);
            DeleteFileW(path);
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
    if (!RemoveDirectoryW(folder))
        Step("could not remove the folder whose name ends in a space (error %lu)", GetLastError());
}

// The tool in a folder whose name ends in a space, beside the folder that
// Windows' path rules make of that name ("sp"), which holds the product
// too, as zip tools and WSL can leave it. Each form of the folder the tool
// uses must name that folder: where Windows gives an 8.3 form that leads
// back to it, the entries go through that; where it gives none (Wine gives
// the sibling's), they are not written and the partial-failure message
// says so. Nothing points into the sibling, and without it the pages are
// found all the same.
static void ToolFolderEndingInSpace(void)
{
    char sibling[MAX_PATH], folder[MAX_PATH], shortFolder[MAX_PATH], target[MAX_PATH];
    TestFolder(sibling, "sp");
    MakeToolFolder(sibling, ALL_PRODUCT_FILES);
    WCHAR wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, sibling, -1, wide, MAX_PATH);
    lstrcatW(wide, L" \\");
    if (!CreateDirectoryW(wide, NULL))
        FixtureFailed("cannot make %s \\ (error %lu)", sibling, GetLastError());
    // Inside it, the name keeps its space: only a last name loses it.
    wsprintfA(folder, "%s ", sibling);
    MakeToolFolder(folder, ALL_PRODUCT_FILES);
    ScriptTarget(folder, target);
    BOOL viaShortForm = ShortFormLeadingBack(wide, shortFolder);
    if (viaShortForm)
        Step("its 8.3 form is %s", shortFolder);
    else
        Step("Windows gives no 8.3 form that leads back to \"%s\"", folder);

    // Started as Explorer starts it; the current directory keeps its space
    // only with the backslash after it.
    WCHAR wideFolder[MAX_PATH];
    lstrcpyW(wideFolder, wide);
    wideFolder[lstrlenW(wideFolder) - 1] = 0;
    Tool tool;
    OpenWide(&tool, wideFolder, wide, folder);
    ExpectDialog(&tool, 0, 0, 0, TRUE);
    Tick(&tool, IDC_VIEW_IMAGE);
    Tick(&tool, IDC_LIST_IMAGES);
    Tick(&tool, IDC_SENDTO);
    PressOk(&tool, viaShortForm ? MESSAGE_SUCCESS : MESSAGE_PARTIAL);
    ExpectExit(&tool);
    if (viaShortForm) {
        ExpectMenuEntry(0, shortFolder);
        ExpectMenuEntry(1, shortFolder);
        ExpectScriptForAppData(folder);
    } else {
        ExpectNoMenuKey(0);
        ExpectNoMenuKey(1);
        ExpectNoScript(folder);
    }
    ExpectShortcut(target);
    ExpectNoScript(sibling);

    // Without the sibling the pages are still found: no not-found message
    // at opening, OK enabled.
    DeleteFolderTree(sibling);
    OpenWide(&tool, wideFolder, wide, folder);
    ExpectDialog(&tool, viaShortForm, viaShortForm, 1, TRUE);
    CloseWithout(&tool, CLOSE_CANCEL);
    ExpectExit(&tool);
    DeleteFolderEndingInSpace(wide);
}

// The Send To folder under a name the code page lacks that ends in a
// space, beside the folder of that name without the space: the shortcut
// goes into its own folder through an 8.3 name that leads back to it, or,
// where Windows gives none (Wine), nowhere, with the partial-failure
// message; never into the other folder.
static void SendToEndingInSpace(void)
{
    WideFolder other;
    MakeWideFolder(&other, L"SendTo \U0001F4E8");
    WCHAR wide[MAX_PATH];
    lstrcpyW(wide, other.wide);
    lstrcatW(wide, L" \\");
    if (!CreateDirectoryW(wide, NULL))
        FixtureFailed("cannot make the Send To folder ending in a space (error %lu)", GetLastError());
    char shortSendTo[MAX_PATH];
    BOOL viaShortForm = ShortFormLeadingBack(wide, shortSendTo);
    if (viaShortForm)
        Step("the Send To folder's 8.3 form is %s", shortSendTo);
    else
        Step("Windows gives no 8.3 form that leads back to the Send To folder");

    char folder[MAX_PATH], shortFolder[MAX_PATH], target[MAX_PATH];
    TestFolder(folder, "Lorvi-Q Viewer");
    MakeToolFolder(folder, ALL_PRODUCT_FILES);
    ShortForm(folder, shortFolder);
    ScriptTarget(folder, target);
    char sendToBefore[MAX_PATH];
    GetSendToFolder(sendToBefore);
    // The registry names it as the shell does, without a backslash.
    WCHAR value[MAX_PATH];
    lstrcpyW(value, wide);
    value[lstrlenW(value) - 1] = 0;
    Step("name the folder beside %s, ending in a space, as the Send To folder", other.shortPath);
    WriteWideRegValue(ExpectedShellFoldersKey, L"SendTo", REG_SZ, value);

    Tool tool;
    Open(&tool, folder, "", folder);
    ExpectDialog(&tool, 0, 0, 0, TRUE);
    Tick(&tool, IDC_VIEW_IMAGE);
    Tick(&tool, IDC_LIST_IMAGES);
    Tick(&tool, IDC_SENDTO);
    PressOk(&tool, viaShortForm ? MESSAGE_SUCCESS : MESSAGE_PARTIAL);
    ExpectExit(&tool);
    SetSendToFolder(sendToBefore);

    ExpectMenuEntry(0, shortFolder);
    ExpectMenuEntry(1, shortFolder);
    ExpectScriptForAppData(folder);
    std::string inOther = JoinForTest(other.shortPath, ExpectedShortcutName);
    EXPECT(!IsFile(inOther.c_str()), "a shortcut in the other folder: %s", inOther.c_str());
    WCHAR link[MAX_PATH];
    lstrcpyW(link, wide);
    MultiByteToWideChar(CP_ACP, 0, ExpectedShortcutName, -1, link + lstrlenW(link), MAX_PATH - lstrlenW(link));
    BOOL saved = GetFileAttributesW(link) != INVALID_FILE_ATTRIBUTES;
    if (viaShortForm) {
        std::string shortLink = JoinForTest(shortSendTo, ExpectedShortcutName);
        LinkRead read = ReadShellLink(shortLink.c_str());
        EXPECT(read.loaded, "no shortcut %s", shortLink.c_str());
        CheckText("the shortcut's target", target, read.target.c_str());
    } else {
        EXPECT(!saved, "a shortcut in the Send To folder, though its name cannot be said");
    }
    DeleteFolderEndingInSpace(wide);
    DeleteFolderTree(other.shortPath);
}

// A Send To folder out of reach at opening (a share down) and back before
// the user presses 設定する: the apply pass looks at it again, whatever the
// opening saw, so the shortcut the box could not show is removed as the
// clear box says, and only then is success said.
static void SendToBackAtOk(void)
{
    char newFolder[MAX_PATH], shortNew[MAX_PATH], target[MAX_PATH];
    RegisterAllThenMove(newFolder, shortNew, target);
    char sendToBefore[MAX_PATH];
    GetSendToFolder(sendToBefore);
    const char share[] = "\\\\127.0.0.1\\lq-no-such-share\\SendTo";
    if (!OnThisMachine(share))
        FixtureFailed("%s is on another host: the tests name no host but this machine", share);
    Step("name %s as the Send To folder", share);
    SetSendToFolder(share);

    Tool tool;
    Open(&tool, newFolder, "", newFolder);
    ExpectDialog(&tool, 1, 1, 0, TRUE);
    Step("the share is back: %s is the Send To folder again", sendToBefore);
    SetSendToFolder(sendToBefore);
    PressOk(&tool, MESSAGE_SUCCESS);
    ExpectExit(&tool);
    ExpectMenuEntry(0, shortNew);
    ExpectMenuEntry(1, shortNew);
    ExpectNoShortcut();
    ExpectScriptForAppData(newFolder);
}

// --- Real readers of what the tool writes -----------------------------------

// A UTF-16 text in UTF-8, for the checks, which print bytes.
static std::string InUtf8(const std::wstring &wide)
{
    char bytes[4 * MAX_PATH];
    if (WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, bytes, sizeof(bytes), NULL, NULL) == 0)
        return "(not convertible)";
    return bytes;
}

// A UTF-16 text as the steps show it: in the code page, best fit and all.
static std::string InCodePage(const std::wstring &wide)
{
    char bytes[2 * MAX_PATH];
    if (WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, bytes, sizeof(bytes), NULL, NULL) == 0)
        return "(not convertible)";
    return bytes;
}

// The lines of a UTF-16 text file with its byte-order mark (as the script
// host's text files are written), without their CR LF.
static std::vector<std::wstring> ReadUtf16Lines(LPCSTR path, BOOL *read)
{
    std::string bytes = ReadFileBytes(path, read);
    std::vector<std::wstring> lines;
    if (!*read || bytes.size() < 2 || bytes.compare(0, 2, "\xFF\xFE") != 0) {
        *read = FALSE;
        return lines;
    }
    std::wstring line;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        WCHAR unit = (WCHAR)((BYTE)bytes[i] | ((BYTE)bytes[i + 1] << 8));
        if (unit == L'\n') {
            lines.push_back(line);
            line.clear();
        } else if (unit != L'\r') {
            line += unit;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// Whether two paths name one file or folder, by their long forms.
static BOOL SameLongPath(const std::wstring &a, const std::wstring &b)
{
    WCHAR longA[MAX_PATH], longB[MAX_PATH];
    DWORD gotA = GetLongPathNameW(a.c_str(), longA, MAX_PATH);
    DWORD gotB = GetLongPathNameW(b.c_str(), longB, MAX_PATH);
    return gotA > 0 && gotA < MAX_PATH && gotB > 0 && gotB < MAX_PATH && !lstrcmpiW(longA, longB);
}

// Runs the system's own script host, cscript.exe, with arguments (each
// quoted by the caller) and waits for its end; TRUE when it ended with 0.
static BOOL RunScriptHost(const std::wstring &arguments)
{
    WCHAR system[MAX_PATH];
    UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        FixtureFailed("no system folder");
    std::wstring commandLine = L"\"" + std::wstring(system) + L"\\cscript.exe\" //nologo " + arguments;
    std::vector<WCHAR> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(0);
    STARTUPINFOW si;
    memset(&si, 0, sizeof(si));
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi;
    if (!CreateProcessW(NULL, &buffer[0], NULL, NULL, FALSE, CREATE_NO_WINDOW, NULL, NULL, &si, &pi))
        FixtureFailed("cannot start the script host %s (error %lu)", InUtf8(commandLine).c_str(), GetLastError());
    DWORD waited = WaitForSingleObject(pi.hProcess, WaitLimit);
    DWORD code = 0xdeadbeef;
    GetExitCodeProcess(pi.hProcess, &code);
    if (waited != WAIT_OBJECT_0)
        TerminateProcess(pi.hProcess, 99);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return waited == WAIT_OBJECT_0 && code == 0;
}

// A folder under TestRoot named in UTF-16 (name may hold backslashes: each
// level is made), whatever the code page holds of it.
static std::wstring MakeFolderW(LPCWSTR name)
{
    MakeFolders(TestRoot);
    WCHAR root[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, TestRoot, -1, root, MAX_PATH);
    std::wstring folder = std::wstring(root) + L"\\" + name;
    for (size_t at = folder.find(L'\\', lstrlenW(root) + 1); at != std::wstring::npos;
         at = folder.find(L'\\', at + 1))
        CreateDirectoryW(folder.substr(0, at).c_str(), NULL);
    CreateDirectoryW(folder.c_str(), NULL);
    if (!(GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY) ||
        GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES)
        FixtureFailed("cannot make %s", InUtf8(folder).c_str());
    return folder;
}

// Whether the code page names wide exactly (no best fit, nothing lacking).
static BOOL SaidExactly(const std::wstring &wide)
{
    char ansi[2 * MAX_PATH];
    BOOL usedDefault = FALSE;
    return WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, ansi, sizeof(ansi), NULL,
                               &usedDefault) > 0 &&
           !usedDefault;
}

// The JScript that reads path.js as the product's pages do, with the
// script host's engine: runs it, and writes the datpath it declares to a
// UTF-16 file. Arguments: path.js, the file to write.
static const char PathReader[] =
    "var fso = new ActiveXObject(\"Scripting.FileSystemObject\");\r\n"
    "var args = WScript.Arguments;\r\n"
    "var script = fso.OpenTextFile(args(0), 1);\r\n"
    "eval(script.ReadAll());\r\n"
    "script.Close();\r\n"
    "var out = fso.CreateTextFile(args(1), true, true);\r\n"
    "out.Write(datpath);\r\n"
    "out.Close();\r\n";

// Application-data folders whose names a string literal must carry right:
// trail bytes 0x5C (ソ 表 能 十 予), one at the very end, a quote, percent
// signs that look like variables, the characters of a query string; and
// names code page 932 lacks, which path.js names through their 8.3 form.
static const LPCWSTR DataFolderNames[] = {
    L"\u30BD\u30D5\u30C8",            // ソフト
    L"\u8868\u793A",                  // 表示
    L"\u80FD\u529B",                  // 能力
    L"\u5341\u5B57",                  // 十字
    L"\u4E88\u5B9A",                  // 予定
    L"\u30C7\u30FC\u30BF\u8868",      // データ表, ending in a trail byte 0x5C
    L"\u30BDnote",                   // ソnote: a stray backslash would make "\n" of it
    L"it's",
    L"100%\\%nope%",
    L"a&b;c=d",
    L"Jos\u00E9",
    L"\uD55C\uAE00",                  // Hangul
};

// path.js, written by the tool for each of those application-data folders,
// read by the system's script host: the path it declares is the data
// file's in that very folder. A script host whose code page is not 932
// reads the Shift_JIS text as another one (the pages say Shift_JIS), so
// there only paths that are plain ASCII are read.
static void PathJsReadByScriptHost(void)
{
    char folder[MAX_PATH], helpers[MAX_PATH];
    TestFolder(folder, "Lorvi-Q Viewer");
    TestFolder(helpers, "Script Host");
    MakeToolFolder(folder, ALL_PRODUCT_FILES);
    MakeFolders(helpers);
    std::string reader = JoinForTest(helpers, "read_path.js"), result = JoinForTest(helpers, "datpath.txt");
    WriteFileBytes(reader.c_str(), PathReader);
    std::string script = JoinForTest(folder, "path.js");
    UINT readerCodePage = SystemCodePage();

    RegRead saved = ReadRegValue(ExpectedUserShellFoldersKey, "AppData");
    if (!saved.exists)
        FixtureFailed("no AppData value under User Shell Folders");
    for (LPCWSTR name : DataFolderNames) {
        std::wstring appData = MakeFolderW((std::wstring(L"Data Folders\\") + name + L"\\AppData").c_str());
        std::string shown = InCodePage(appData);
        WriteWideRegValue(ExpectedUserShellFoldersKey, L"AppData", REG_EXPAND_SZ, appData.c_str());
        WCHAR given[MAX_PATH];
        // A Windows that expands the name's percent signs gives another
        // folder: that row tells, the others go on.
        if (!SHGetSpecialFolderPathW(NULL, given, CSIDL_APPDATA, FALSE) || lstrcmpW(given, appData.c_str())) {
            Fail(LQ_HERE, "the application-data folder is %s, not %s", InCodePage(given).c_str(), shown.c_str());
            continue;
        }

        Step("application data in %s", InCodePage(appData).c_str());
        Tool tool;
        Open(&tool, folder, "", folder);
        PressOk(&tool, MESSAGE_SUCCESS);
        ExpectExit(&tool);

        std::string bytes = ReadFileBytes(script.c_str());
        BOOL ascii = TRUE;
        for (char c : bytes)
            ascii = ascii && (BYTE)c < 0x80;
        if (!ascii && readerCodePage != 932) {
            Step("path.js holds Shift_JIS, which a script host of code page %u does not read: not read here",
                 readerCodePage);
            continue;
        }
        DeleteFileA(result.c_str());
        Step("cscript reads path.js");
        WCHAR wideReader[MAX_PATH], wideScript[MAX_PATH], wideResult[MAX_PATH];
        MultiByteToWideChar(CP_ACP, 0, reader.c_str(), -1, wideReader, MAX_PATH);
        MultiByteToWideChar(CP_ACP, 0, script.c_str(), -1, wideScript, MAX_PATH);
        MultiByteToWideChar(CP_ACP, 0, result.c_str(), -1, wideResult, MAX_PATH);
        BOOL ran = RunScriptHost(L"\"" + std::wstring(wideReader) + L"\" \"" + wideScript + L"\" \"" +
                                 wideResult + L"\"");
        BOOL read = FALSE;
        std::vector<std::wstring> lines = ReadUtf16Lines(result.c_str(), &read);
        EXPECT(ran && read && lines.size() == 1, "%s: the script host ended %s, gave %d lines", shown.c_str(),
               ran ? "with 0" : "otherwise or not at all", (int)lines.size());
        if (!read || lines.size() != 1)
            continue;
        std::wstring dataPath = lines[0];
        std::wstring expected = appData + L"\\lorviq\\filter.dat";
        // The long form where the code page says it, else the 8.3 one.
        if (SaidExactly(appData)) {
            CheckText("the data path path.js declares (UTF-8)", InUtf8(expected).c_str(), InUtf8(dataPath).c_str());
        } else {
            size_t cut = dataPath.rfind(L'\\');
            EXPECT(cut != std::wstring::npos && dataPath.substr(cut) == L"\\filter.dat" &&
                       SameLongPath(dataPath.substr(0, cut), appData + L"\\lorviq"),
                   "path.js declares %s, which is not filter.dat in %s\\lorviq", InUtf8(dataPath).c_str(),
                   shown.c_str());
        }
    }
    WriteRegValue(ExpectedUserShellFoldersKey, "AppData", saved.type, saved.data);
}

// The script the shortcut points at, in the current directory: a real
// Windows Script File that writes, in UTF-16 beside itself, its own path
// and each argument it was given, a line each.
static const char RecordingScript[] =
    "<job><script language=\"JScript\">\r\n"
    "var fso = new ActiveXObject(\"Scripting.FileSystemObject\");\r\n"
    "var here = fso.GetParentFolderName(WScript.ScriptFullName);\r\n"
    "var out = fso.CreateTextFile(fso.BuildPath(here, \"received.txt\"), true, true);\r\n"
    "out.WriteLine(WScript.ScriptFullName);\r\n"
    "for (var i = 0; i < WScript.Arguments.length; i++) out.WriteLine(WScript.Arguments(i));\r\n"
    "out.Close();\r\n"
    "</script></job>\r\n";
// Wine's script host runs no Windows Script File: the .wsf verb the test
// registers under Wine runs this in its place, given the script's path
// first, and it writes the same.
static const char WineScriptStandIn[] =
    "var fso = new ActiveXObject(\"Scripting.FileSystemObject\");\r\n"
    "var args = WScript.Arguments;\r\n"
    "var out = fso.CreateTextFile(fso.BuildPath(fso.GetParentFolderName(args(0)), \"received.txt\"), true, true);\r\n"
    "for (var i = 0; i < args.length; i++) out.WriteLine(args(i));\r\n"
    "out.Close();\r\n";
// Wine 8 reads classes from HKLM\Software\Classes alone (one registered
// under HKCU\Software\Classes is not found: measured with cmd's start):
// the verb goes there, in the test's own prefix, and goes again after.
static const char WsfClassesKey[] = "Software\\Classes\\.wsf";
static const char WsfClass[] = "LqE2E.WSFFile";
static const char WsfVerbClass[] = "Software\\Classes\\LqE2E.WSFFile";

// The default value of key under HKEY_LOCAL_MACHINE, made where missing.
static void WriteMachineDefault(LPCSTR keyPath, const std::string &text)
{
    HKEY hKey;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, NULL, 0, KEY_SET_VALUE, NULL, &hKey, NULL) ||
        RegSetValueExA(hKey, NULL, 0, REG_SZ, (const BYTE *)text.c_str(), (DWORD)text.size() + 1))
        FixtureFailed("cannot write HKLM\\%s", keyPath);
    RegCloseKey(hKey);
}

// The default value of key under HKEY_LOCAL_MACHINE; "" where there is none.
static std::string ReadMachineDefault(LPCSTR keyPath, BOOL *exists)
{
    char text[MAX_PATH] = "";
    LONG size = sizeof(text);
    *exists = RegQueryValueA(HKEY_LOCAL_MACHINE, keyPath, text, &size) == ERROR_SUCCESS;
    return text;
}

// What the reader met, one line each, in its report.
static const char ReportCodePage[] = "code page ";
static const char ReportTarget[] = "target ";
static const char ReportExists[] = "target exists ";
static const char ReportStarted[] = "started ";

int ReadShortcutAsAnotherProgram(void)
{
    int count = 0;
    LPWSTR *args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (args == NULL || count != 5)
        return 2;
    std::string report = ReportCodePage + std::to_string(GetACP()) + "\n";

    // The target as a program of this code page reads it.
    char link[MAX_PATH], target[MAX_PATH] = "";
    WideCharToMultiByte(CP_ACP, 0, args[2], -1, link, MAX_PATH, NULL, NULL);
    LinkRead read = ReadShellLink(link);
    report += ReportTarget + read.target + "\n";
    lstrcpynA(target, read.target.c_str(), MAX_PATH);
    report += ReportExists + std::string(read.loaded && GetFileAttributesA(target) != INVALID_FILE_ATTRIBUTES &&
                                                 !(GetFileAttributesA(target) & FILE_ATTRIBUTE_DIRECTORY)
                                             ? "1"
                                             : "0") +
              "\n";

    // Started through the shell, as the Send To menu starts it.
    std::wstring parameters = L"\"" + std::wstring(args[3]) + L"\"";
    SHELLEXECUTEINFOW info;
    memset(&info, 0, sizeof(info));
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpFile = args[2];
    info.lpParameters = parameters.c_str();
    info.nShow = SW_HIDE;
    CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
    BOOL started = ShellExecuteExW(&info);
    DWORD error = started ? 0 : GetLastError();
    if (started && info.hProcess != NULL) {
        WaitForSingleObject(info.hProcess, WaitLimit);
        CloseHandle(info.hProcess);
    }
    CoUninitialize();
    report += ReportStarted + std::string(started ? "1" : "0") + " (error " + std::to_string(error) + ")\n";

    char reportPath[MAX_PATH];
    WideCharToMultiByte(CP_ACP, 0, args[4], -1, reportPath, MAX_PATH, NULL, NULL);
    WriteFileBytes(reportPath, report);
    LocalFree(args);
    return 0;
}

// The report line that starts with what, without it; "" where none does.
static std::string ReportLine(const std::string &report, const char *what)
{
    size_t start = 0;
    while (start < report.size()) {
        size_t end = report.find('\n', start);
        std::string line = report.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.compare(0, lstrlenA(what), what) == 0)
            return line.substr(lstrlenA(what));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return "";
}

// The user sets the shortcut up from a current directory with a Japanese
// name (ツール\表示ソフト, 表's and ソ's trail bytes among them); then a
// program of code page 1252, as the shell of a Windows of another language
// is, reads its target and starts it through the shell with a picture
// whose name has a space and Japanese: the script receives that file.
static void ShortcutStartedByShell(void)
{
    char folder[MAX_PATH], current[MAX_PATH], helpers[MAX_PATH], target[MAX_PATH], link[MAX_PATH];
    TestFolder(folder, "Lorvi-Q Viewer");
    TestFolder(current, "ツール\\表示ソフト");
    TestFolder(helpers, "Script Host");
    MakeToolFolder(folder, ALL_PRODUCT_FILES);
    MakeProductFolder(current, SEND_TO_SCRIPT);
    MakeFolders(helpers);
    std::string script = JoinForTest(current, "LORVIQ3.WSF"), received = JoinForTest(current, "received.txt");
    WriteFileBytes(script.c_str(), RecordingScript);
    std::wstring picture = MakeFolderW(L"\u753B\u50CF \u30D5\u30A9\u30EB\u30C0") + L"\\\u5199\u771F \u4E00\u89A7.jpg";
    HANDLE file = CreateFileW(picture.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        FixtureFailed("cannot make %s", InUtf8(picture).c_str());
    CloseHandle(file);

    Tool tool;
    Open(&tool, folder, "", current);
    Tick(&tool, IDC_SENDTO);
    PressOk(&tool, MESSAGE_SUCCESS);
    ExpectExit(&tool);
    ScriptTarget(current, target);
    ExpectShortcut(target);
    GetShortcutPath(link);

    BOOL registered = FALSE;
    if (RunningUnderWine()) {
        // One a run cut short left is this test's own.
        BOOL exists = FALSE;
        if (ReadMachineDefault(WsfClassesKey, &exists) != WsfClass && exists)
            FixtureFailed("this prefix has a .wsf class of its own under HKLM\\Software\\Classes");
        std::string standIn = JoinForTest(helpers, "wsf_stand_in.js");
        WriteFileBytes(standIn.c_str(), WineScriptStandIn);
        char system[MAX_PATH];
        GetSystemDirectoryA(system, MAX_PATH);
        std::string command = std::string("\"") + system + "\\cscript.exe\" //nologo \"" + standIn + "\" \"%1\" %*";
        Step("register a .wsf verb in this prefix, as Windows has one: %s", command.c_str());
        WriteMachineDefault(WsfClassesKey, WsfClass);
        WriteMachineDefault((std::string(WsfVerbClass) + "\\shell\\open\\command").c_str(), command);
        registered = TRUE;
    }

    char driver[MAX_PATH];
    DWORD length = GetModuleFileNameA(NULL, driver, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        FixtureFailed("cannot tell the driver's path");
    std::string reader = JoinForTest(helpers, "shortcut_reader.exe"), report = JoinForTest(helpers, "report.txt");
    CopyAskingEnUs(driver, reader.c_str());
    DeleteFileA(report.c_str());
    DeleteFileA(received.c_str());
    WCHAR wideReader[MAX_PATH], wideLink[MAX_PATH], wideReport[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, reader.c_str(), -1, wideReader, MAX_PATH);
    MultiByteToWideChar(CP_ACP, 0, link, -1, wideLink, MAX_PATH);
    MultiByteToWideChar(CP_ACP, 0, report.c_str(), -1, wideReport, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(wideReader) + L"\" --read-shortcut \"" + wideLink + L"\" \"" +
                               picture + L"\" \"" + wideReport + L"\"";
    Step("a program whose manifest asks en-US's code page reads %s and starts it with %s", link,
         InCodePage(picture).c_str());
    std::vector<WCHAR> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(0);
    STARTUPINFOW si;
    memset(&si, 0, sizeof(si));
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi;
    if (!CreateProcessW(NULL, &buffer[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
        FixtureFailed("cannot start %s (error %lu)", reader.c_str(), GetLastError());
    DWORD waited = WaitForSingleObject(pi.hProcess, 2 * WaitLimit);
    if (waited != WAIT_OBJECT_0)
        TerminateProcess(pi.hProcess, 99);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    EXPECT(waited == WAIT_OBJECT_0, "the reader did not end");

    BOOL haveReport = FALSE;
    std::string said = ReadFileBytes(report.c_str(), &haveReport);
    EXPECT(haveReport, "the reader wrote no report");
    std::string codePage = ReportLine(said, ReportCodePage);
    if (AskedCodePageHonoured())
        CheckText("the reader's code page", "1252", codePage.c_str());
    Step("the reader's code page is %s", codePage.c_str());
    CheckText("the target a program of that code page reads", target, ReportLine(said, ReportTarget).c_str());
    CheckText("that target is the script", "1", ReportLine(said, ReportExists).c_str());
    CheckText("started through the shell", "1 (error 0)", ReportLine(said, ReportStarted).c_str());

    // The script may still be writing when the shell's process ends.
    BOOL read = FALSE;
    std::vector<std::wstring> lines;
    for (DWORD started = GetTickCount(); !TimeIsUp(started, WaitLimit); Sleep(100)) {
        lines = ReadUtf16Lines(received.c_str(), &read);
        if (read && lines.size() >= 2)
            break;
    }
    EXPECT(read && lines.size() == 2, "the script received %d lines, expected its path and the picture",
           (int)lines.size());
    if (lines.size() == 2) {
        WCHAR wideScript[MAX_PATH];
        MultiByteToWideChar(CP_ACP, 0, script.c_str(), -1, wideScript, MAX_PATH);
        EXPECT(SameLongPath(lines[0], wideScript), "the script run is %s, not %s", InUtf8(lines[0]).c_str(),
               script.c_str());
        CheckText("the file the script received (UTF-8)", InUtf8(picture).c_str(), InUtf8(lines[1]).c_str());
    }

    if (registered) {
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, WsfVerbClass);
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, WsfClassesKey);
    }
    DeleteFileW(picture.c_str());
}

#define SCENARIO(name, function) { #name, function },
const Scenario Scenarios[] = {
#include "tests/e2e/scenario_list.h"
};
#undef SCENARIO
const int ScenarioCount = sizeof(Scenarios) / sizeof(Scenarios[0]);
