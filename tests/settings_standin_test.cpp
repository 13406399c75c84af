// The load pass and the apply pass, as the dialog runs them.
#include "tests/standin_tool_machine.h"

#include <string.h>

namespace {

class Settings : public StandinToolMachine {
protected:
    // Checks that exactly the one message was shown, owned by the dialog.
    void ExpectOnlyMessage(LPCSTR text, UINT icon)
    {
        ASSERT_EQ(1, StandinMessageBoxCount()) << Messages();
        const StandinMessageBox *shown = StandinMessageBoxAt(0);
        EXPECT_EQ(dialog, shown->owner);
        EXPECT_EQ(Printable(text), Printable(shown->text));
        EXPECT_EQ(Printable(MessageCaption), Printable(shown->caption));
        EXPECT_EQ(MB_OK | icon, shown->type);
    }
    BOOL OkEnabled() { return IsWindowEnabled(GetDlgItem(dialog, IDOK)); }
    std::string PageValue(int row)
    {
        return StoredRegValue(MenuEntryTable[row].keyPath, NULL).data;
    }
    // The tool in a new folder that has no 8.3 alias, with the product's
    // pages and script beside it or alone (as in a download folder).
    void MoveToolTo(LPCSTR folder, BOOL withProduct)
    {
        MakeFolders(folder);
        std::string exe = JoinForTest(folder, "lq_setup.exe");
        WriteFileBytes(exe.c_str(), "MZ");
        StandinSetModuleFileName(exe.c_str());
        if (withProduct) {
            WriteFileBytes(JoinForTest(folder, "lorviq.htm").c_str(), "");
            WriteFileBytes(JoinForTest(folder, "lorviq2.htm").c_str(), "");
            WriteFileBytes(JoinForTest(folder, "lorviq3.wsf").c_str(), "");
        }
    }
};

TEST_F(Settings, TypicalUseRegistersTheFirstEntry)
{
    LoadSettings(dialog);
    EXPECT_EQ(0, StandinMessageBoxCount());
    EXPECT_TRUE(OkEnabled());
    for (int box : { IDC_VIEW_IMAGE, IDC_LIST_IMAGES, IDC_SENDTO })
        EXPECT_EQ((UINT)BST_UNCHECKED, Box(box));

    Tick(IDC_VIEW_IMAGE);
    EXPECT_EQ(1, ApplySettings(dialog, 1));
    ExpectOnlyMessage(SuccessMessage, MB_ICONINFORMATION);
    EXPECT_EQ(std::string("C:\\PROGRA~1\\VIEWER~1\\lorviq.htm") + '\0', PageValue(0));
    EXPECT_EQ(std::string(1, '\x32'), StoredRegValue(MenuEntryTable[0].keyPath, "contexts").data);
    EXPECT_FALSE(RegKeyExists(MenuEntryTable[1].keyPath));
    EXPECT_FALSE(PathFileExistsA(LinkPath().c_str()));
    EXPECT_TRUE(PathFileExistsA(JoinForTest(AppDataFolder, "lorviq").c_str()));
    EXPECT_EQ(Printable(StandinScriptLine), Printable(ReadFileBytes(InTool("path.js").c_str())))
        << "written in the long form of the tool folder";
}

TEST_F(Settings, OkWithNothingChangedRunsEveryStepAgain)
{
    Tick(IDC_VIEW_IMAGE);
    Tick(IDC_SENDTO);
    ASSERT_EQ(1, ApplySettings(dialog, 1));
    std::string before = ReadFileBytes(InTool("path.js").c_str());
    DeleteFileA(InTool("path.js").c_str());
    LoadSettings(dialog);
    EXPECT_EQ(1, ApplySettings(dialog, 1));
    EXPECT_EQ(2, StandinMessageBoxCount());
    EXPECT_EQ(before, ReadFileBytes(InTool("path.js").c_str()));
    EXPECT_TRUE(ReadShellLink(LinkPath().c_str()).loaded);
}

TEST_F(Settings, FirstStartWithoutPagesSaysSoOnlyOnOk)
{
    RemovePage("lorviq.htm");
    RemovePage("lorviq2.htm");
    LoadSettings(dialog);
    EXPECT_EQ(0, StandinMessageBoxCount()) << "only ticked entries are checked";
    EXPECT_TRUE(OkEnabled());

    Tick(IDC_VIEW_IMAGE);
    EXPECT_EQ(0, ApplySettings(dialog, 1));
    ExpectOnlyMessage(NotFoundMessage, MB_ICONERROR);
    EXPECT_EQ((UINT)BST_UNCHECKED, Box(IDC_VIEW_IMAGE));
    EXPECT_FALSE(RegKeyExists(MenuEntryTable[0].keyPath)) << "no empty entry left behind";
    EXPECT_TRUE(PathFileExistsA(InTool("path.js").c_str())) << "written whatever the result";
}

TEST_F(Settings, AnEntryWhosePageIsGoneBlocksOkAtOpening)
{
    Tick(IDC_LIST_IMAGES);
    ASSERT_EQ(1, ApplySettings(dialog, 0));
    std::string registered = PageValue(1);
    RemovePage("lorviq2.htm");

    dialog = StandinCreateDialog();
    LoadSettings(dialog);
    ExpectOnlyMessage(NotFoundMessage, MB_ICONERROR);
    EXPECT_FALSE(OkEnabled());
    // The dialog shows after the message: OK is already off beneath it.
    int disabled = -1, shown = -1;
    for (int i = 0; i < StandinAskedCount(); i++) {
        const StandinCall *call = StandinAskedAt(i);
        if (call->name == "EnableWindow" && call->flags == IDOK && call->options == FALSE)
            disabled = i;
        if (call->name == "MessageBoxA" && shown < 0)
            shown = i;
    }
    EXPECT_NE(-1, disabled) << "OK was never disabled";
    EXPECT_LT(disabled, shown) << "OK disabled only after the message";
    EXPECT_EQ((UINT)BST_UNCHECKED, Box(IDC_LIST_IMAGES));
    EXPECT_EQ(registered, PageValue(1)) << "the existing key keeps its values";
    EXPECT_FALSE(PathFileExistsA(InTool("path.js").c_str())) << "the load pass writes no script";
}

TEST_F(Settings, OpeningAloneRepointsEntriesAndShortcut)
{
    Tick(IDC_VIEW_IMAGE);
    Tick(IDC_LIST_IMAGES);
    Tick(IDC_SENDTO);
    ASSERT_EQ(1, ApplySettings(dialog, 0));

    MoveToolTo("C:\\Tools\\New", TRUE);
    // Started from a shortcut whose folder holds a script of its own.
    WriteFileBytes("C:\\Tools\\LORVIQ3.WSF", "");
    SetCurrentDirectoryA("C:\\Tools");
    dialog = StandinCreateDialog();
    LoadSettings(dialog);
    EXPECT_EQ(0, StandinMessageBoxCount());
    EXPECT_EQ(std::string("C:\\Tools\\New\\lorviq.htm") + '\0', PageValue(0));
    EXPECT_EQ(std::string("C:\\Tools\\New\\lorviq2.htm") + '\0', PageValue(1));
    EXPECT_EQ("C:\\Tools\\LORVIQ3.WSF", ReadShellLink(LinkPath().c_str()).target);
    for (int box : { IDC_VIEW_IMAGE, IDC_LIST_IMAGES, IDC_SENDTO })
        EXPECT_EQ((UINT)BST_CHECKED, Box(box));
}

TEST_F(Settings, OpeningLeavesAloneOnlyWhatItCouldNotSee)
{
    // A key or shortcut that could not be looked at reads as absent; the
    // silent pass would then remove it. Everything it did see is repointed
    // at the moved tool all the same.
    enum { ENTRY_0 = 1, ENTRY_1 = 2, SHORTCUT = 4 };
    const struct {
        const char *name;
        const char *call;  // failed once, or NULL
        int occurrence;
        DWORD error;
        const char *sendTo;  // the "SendTo" value at opening, or NULL
        int unseen;
    } cases[] = {
        { "first entry's key", "RegOpenKeyExA", 1, ERROR_ACCESS_DENIED, NULL, ENTRY_0 },
        { "second entry's key", "RegOpenKeyExA", 2, ERROR_ACCESS_DENIED, NULL, ENTRY_1 },
        { "shell-folders key", "RegOpenKeyExA", 3, ERROR_ACCESS_DENIED, NULL, SHORTCUT },
        { "the \"SendTo\" value", "RegQueryValueExA", 1, ERROR_ACCESS_DENIED, NULL, SHORTCUT },
        { "shortcut, access denied", "GetFileAttributesA", 1, ERROR_ACCESS_DENIED, NULL, SHORTCUT },
        { "server down", "GetFileAttributesA", 1, ERROR_BAD_NETPATH, NULL, SHORTCUT },
        { "server down, as Wine says", "GetFileAttributesA", 1, ERROR_BAD_DEV_TYPE, NULL, SHORTCUT },
        { "no disk in the drive", "GetFileAttributesA", 1, ERROR_NOT_READY, NULL, SHORTCUT },
        { "a name Windows refuses", NULL, 0, 0, "C:\\Send|To", SHORTCUT },
        { "nothing in the way", NULL, 0, 0, NULL, 0 },
    };
    for (const auto &c : cases) {
        ResetMachine();
        Tick(IDC_VIEW_IMAGE);
        Tick(IDC_LIST_IMAGES);
        Tick(IDC_SENDTO);
        ASSERT_EQ(1, ApplySettings(dialog, 0));
        std::string oldPages[MENU_ENTRY_COUNT] = { PageValue(0), PageValue(1) };
        MoveToolTo("C:\\Tools\\New", TRUE);
        SetCurrentDirectoryA("C:\\Tools\\New");
        if (c.sendTo != NULL)
            WriteRegValue(ShellFoldersKey, SendToValueName, REG_SZ,
                          std::string(c.sendTo, strlen(c.sendTo) + 1));

        dialog = StandinCreateDialog();
        if (c.call != NULL)
            StandinFailCall(c.call, c.occurrence, c.error);
        LoadSettings(dialog);
        StandinClearFaults();
        SCOPED_TRACE(c.name);
        EXPECT_EQ(0, StandinMessageBoxCount());
        EXPECT_TRUE(OkEnabled());
        for (int row = 0; row < MENU_ENTRY_COUNT; row++) {
            BOOL unseen = (c.unseen & (1 << row)) != 0;
            std::string moved = "C:\\Tools\\New\\" + std::string(MenuEntryTable[row].pageName) + '\0';
            EXPECT_EQ(Printable(unseen ? oldPages[row] : moved), Printable(PageValue(row)))
                << "entry " << row << (unseen ? " kept as it was" : " repointed");
            EXPECT_EQ(unseen ? (UINT)BST_UNCHECKED : (UINT)BST_CHECKED, Box(MenuEntryBoxId(row)));
        }
        BOOL shortcutUnseen = (c.unseen & SHORTCUT) != 0;
        EXPECT_EQ(shortcutUnseen ? "C:\\Program Files\\Viewer Tool\\LORVIQ3.WSF"
                                 : "C:\\Tools\\New\\LORVIQ3.WSF",
                  ReadShellLink(LinkPath().c_str()).target) << "the shortcut";
        EXPECT_EQ(shortcutUnseen ? (UINT)BST_UNCHECKED : (UINT)BST_CHECKED, Box(IDC_SENDTO));
    }
}

TEST_F(Settings, StartedFromADownloadTheToolPointsNothingAtIt)
{
    // Explorer starts an exe inside a zip from a copy in a folder of its
    // own, which is also the current directory; a browser's Downloads
    // folder is the same to the tool. Neither holds the product.
    const char *const folders[] = {
        "C:\\Documents and Settings\\user\\Local Settings\\Temp\\Temp1_lq_setup-1.0.0.6.zip",
        "C:\\Documents and Settings\\user\\Downloads",
    };
    for (const char *folder : folders) {
        // Everything on and working from the product's folder.
        ResetMachine();
        for (int box : { IDC_VIEW_IMAGE, IDC_LIST_IMAGES, IDC_SENDTO })
            Tick(box);
        ASSERT_EQ(1, ApplySettings(dialog, 1));
        std::string pages[MENU_ENTRY_COUNT] = { PageValue(0), PageValue(1) };
        std::string link = ReadFileBytes(LinkPath().c_str());

        // Opened from the download and cancelled.
        MoveToolTo(folder, FALSE);
        ASSERT_TRUE(SetCurrentDirectoryA(folder));
        dialog = StandinCreateDialog();
        StandinClearMessageBoxes();
        LoadSettings(dialog);
        SCOPED_TRACE(folder);
        ExpectOnlyMessage(NotFoundMessage, MB_ICONERROR);
        EXPECT_FALSE(OkEnabled());
        for (int box : { IDC_VIEW_IMAGE, IDC_LIST_IMAGES, IDC_SENDTO })
            EXPECT_EQ((UINT)BST_UNCHECKED, Box(box)) << "box " << box;
        for (int row = 0; row < MENU_ENTRY_COUNT; row++)
            EXPECT_EQ(Printable(pages[row]), Printable(PageValue(row))) << "entry " << row;
        EXPECT_EQ(Printable(link), Printable(ReadFileBytes(LinkPath().c_str())))
            << "the working shortcut is left as it was";

        // Nothing on yet, and only Send To ticked there: no success.
        ResetMachine();
        MoveToolTo(folder, FALSE);
        ASSERT_TRUE(SetCurrentDirectoryA(folder));
        LoadSettings(dialog);
        EXPECT_EQ(0, StandinMessageBoxCount());
        Tick(IDC_SENDTO);
        EXPECT_EQ(0, ApplySettings(dialog, 1));
        ExpectOnlyMessage(NotFoundMessage, MB_ICONERROR);
        EXPECT_FALSE(PathFileExistsA(LinkPath().c_str())) << "no shortcut to nothing";
        EXPECT_EQ((UINT)BST_UNCHECKED, Box(IDC_SENDTO));
    }
}

TEST_F(Settings, ASilentPassShowsNothingAndWritesNoScript)
{
    Tick(IDC_VIEW_IMAGE);
    RemovePage("lorviq.htm");
    EXPECT_EQ(0, ApplySettings(dialog, 0));
    EXPECT_EQ(0, StandinMessageBoxCount());
    EXPECT_FALSE(PathFileExistsA(InTool("path.js").c_str()));
}

// A write the user asked for that did not happen is not a success.
TEST_F(Settings, AFailedWriteIsReportedAsAPartialFailure)
{
    const struct {
        const char *call;
        BOOL pageMissing;
        LPCSTR message;
        BOOL dataFolderIsFile;  // a file named as the data folder
        BOOL nothingTicked;
    } cases[] = {
        { NULL, FALSE, SuccessMessage, FALSE, FALSE },
        { NULL, FALSE, SuccessMessage, FALSE, TRUE },
        { NULL, FALSE, PartialFailureMessage, TRUE, FALSE },
        { NULL, FALSE, PartialFailureMessage, TRUE, TRUE },
        { "RegCreateKeyExA", FALSE, PartialFailureMessage, FALSE, FALSE },
        { "RegSetValueExA", FALSE, PartialFailureMessage, FALSE, FALSE },
        { "IPersistFile::Save", FALSE, PartialFailureMessage, FALSE, FALSE },
        { "CoCreateInstance", FALSE, PartialFailureMessage, FALSE, FALSE },
        { "SHGetSpecialFolderPathA", FALSE, PartialFailureMessage, FALSE, FALSE },
        { "fopen", FALSE, PartialFailureMessage, FALSE, FALSE },
        { "fprintf", FALSE, PartialFailureMessage, FALSE, FALSE },
        { "fclose", FALSE, PartialFailureMessage, FALSE, FALSE },
        { "DeleteFileA", FALSE, PartialFailureMessage, FALSE, FALSE },
        { "RegDeleteKeyA", FALSE, PartialFailureMessage, FALSE, FALSE },
        // A missing page outranks every other failure.
        { "fopen", TRUE, NotFoundMessage, FALSE, FALSE },
    };
    for (const auto &c : cases) {
        ResetMachine();
        // Row 0 and Send To on, an old shortcut and entry to take away.
        MakeRegKey(MenuEntryTable[1].keyPath);
        MakeShortcut("C:\\LORVIQ3.WSF");
        Tick(IDC_VIEW_IMAGE, c.nothingTicked ? BST_UNCHECKED : BST_CHECKED);
        BOOL removeShortcut = c.nothingTicked ||
                              (c.call != NULL && strcmp(c.call, "DeleteFileA") == 0);
        Tick(IDC_SENDTO, removeShortcut ? BST_UNCHECKED : BST_CHECKED);
        if (c.pageMissing)
            RemovePage("lorviq.htm");
        if (c.dataFolderIsFile)
            WriteFileBytes(JoinForTest(AppDataFolder, "lorviq").c_str(), "");
        if (c.call != NULL)
            StandinFailCall(c.call, 1, 0);
        ApplySettings(dialog, 1);
        SCOPED_TRACE(std::string(c.call != NULL ? c.call : "no failure") +
                     (c.dataFolderIsFile ? ", a file for the data folder" : "") +
                     (c.nothingTicked ? ", nothing ticked" : ""));
        ExpectOnlyMessage(c.message, c.message == SuccessMessage ? MB_ICONINFORMATION
                                                                 : MB_ICONERROR);
    }
}

TEST_F(Settings, AModuleNameThatFillsItsBufferIsCutShort)
{
    // GetModuleFileNameA returns the buffer's size when the name was cut.
    const struct {
        size_t length;
        int result;
    } cases[] = { { 258, 1 }, { 259, 1 }, { 260, 0 } };
    for (const auto &c : cases) {
        ResetMachine();
        std::string folder = "C:\\" + std::string(c.length - 3 - 13, 'm');
        MoveToolTo(folder.c_str(), TRUE);
        Tick(IDC_VIEW_IMAGE);
        SCOPED_TRACE("module name of " + std::to_string(c.length) + " bytes");
        EXPECT_EQ(c.result, ApplySettings(dialog, 1));
        ExpectOnlyMessage(c.result ? SuccessMessage : NotFoundMessage,
                          c.result ? MB_ICONINFORMATION : MB_ICONERROR);
        EXPECT_EQ(c.result == 1, PathFileExistsA(JoinForTest(folder, "path.js").c_str()));
    }
}

TEST_F(Settings, WithoutItsOwnFolderTheToolTouchesNoEntry)
{
    const struct {
        const char *name;
        const char *call;
        std::string moduleName;
    } cases[] = {
        { "module name unavailable", "GetModuleFileNameA", "" },
        { "module name cut short", NULL, "C:\\" + std::string(300, 'm') + "\\lq_setup.exe" },
        { "no short form", "GetShortPathNameA", "" },
    };
    for (const auto &c : cases) {
        ResetMachine();
        MakeRegKey(MenuEntryTable[1].keyPath);
        Tick(IDC_VIEW_IMAGE);
        if (!c.moduleName.empty())
            StandinSetModuleFileName(c.moduleName.c_str());
        if (c.call != NULL)
            StandinFailCall(c.call, 0, 0);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(0, ApplySettings(dialog, 1));
        ExpectOnlyMessage(NotFoundMessage, MB_ICONERROR);
        EXPECT_FALSE(RegKeyExists(MenuEntryTable[0].keyPath)) << "nothing written";
        EXPECT_TRUE(RegKeyExists(MenuEntryTable[1].keyPath)) << "nothing deleted";
        EXPECT_FALSE(PathFileExistsA(InTool("path.js").c_str()));
        EXPECT_EQ((UINT)BST_CHECKED, Box(IDC_VIEW_IMAGE));

        // At opening, the same blocks OK.
        dialog = StandinCreateDialog();
        StandinClearMessageBoxes();
        LoadSettings(dialog);
        EXPECT_FALSE(OkEnabled());
        ExpectOnlyMessage(NotFoundMessage, MB_ICONERROR);
    }
}

// What the passes ask of each call, in the values Windows documents: how
// the keys are opened and made, what is stored, which folder is asked for,
// how the link is made and saved, and that Windows' critical-error box is
// kept away from every call that may touch a disk, with the user's own
// error mode kept beside it and back after each pass.
TEST_F(Settings, EachCallIsAskedWhatThePassMeans)
{
    enum Field { ACCESS, OPTIONS, TYPE, SIZE, FLAGS, COUNT, EXTRA, ERROR_MODE };
    const char *const fieldNames[] = { "access", "options", "type", "size", "flags",
                                       "count", "optional argument", "error mode" };

    // Everything registered; opened; OK with all ticked; OK with all cleared.
    for (int box : { IDC_VIEW_IMAGE, IDC_LIST_IMAGES, IDC_SENDTO })
        Tick(box);
    ASSERT_EQ(1, ApplySettings(dialog, 0));
    const UINT userMode = SEM_NOOPENFILEERRORBOX;
    SetErrorMode(userMode);
    StandinClearCallLog();
    dialog = StandinCreateDialog();
    LoadSettings(dialog);
    EXPECT_EQ(userMode, StandinErrorMode()) << "after the load pass";
    ApplySettings(dialog, 1);
    for (int box : { IDC_VIEW_IMAGE, IDC_LIST_IMAGES, IDC_SENDTO })
        Tick(box, BST_UNCHECKED);
    ApplySettings(dialog, 1);
    ASSERT_EQ(Printable(std::string(SuccessMessage) + " | " + SuccessMessage),
              Printable(Messages()));

    const std::string key0 = MenuEntryTable[0].keyPath, key1 = MenuEntryTable[1].keyPath;
    const DWORD page0 = (DWORD)(strlen(ShortToolFolder) + 1 + strlen("lorviq.htm") + 1);
    const DWORD page1 = (DWORD)(strlen(ShortToolFolder) + 1 + strlen("lorviq2.htm") + 1);
    const std::string link = LinkPath(), dataFolder = JoinForTest(AppDataFolder, "lorviq");
    const std::string script = InTool("LORVIQ3.WSF");
    const DWORD quiet = userMode | SEM_FAILCRITICALERRORS;
    const struct {
        const char *call;
        std::string subject;    // "": any
        const char *valueName;  // NULL: any
        Field field;
        DWORD expected;
    } rows[] = {
        { "RegOpenKeyExA", key0, NULL, ACCESS, KEY_READ },
        { "RegOpenKeyExA", key1, NULL, ACCESS, KEY_READ },
        { "RegOpenKeyExA", key0, NULL, OPTIONS, 0 },
        { "RegOpenKeyExA", ShellFoldersKey, NULL, ACCESS, KEY_QUERY_VALUE },
        { "RegQueryValueExA", ShellFoldersKey, "SendTo", SIZE, MAX_PATH },
        { "RegCreateKeyExA", key0, NULL, OPTIONS, REG_OPTION_NON_VOLATILE },
        { "RegCreateKeyExA", key0, NULL, ACCESS, KEY_ALL_ACCESS },
        { "RegCreateKeyExA", key1, NULL, OPTIONS, REG_OPTION_NON_VOLATILE },
        { "RegCreateKeyExA", key1, NULL, ACCESS, KEY_ALL_ACCESS },
        { "RegCreateKeyExA", "", NULL, COUNT, 0 },
        { "RegCreateKeyExA", "", NULL, EXTRA, FALSE },
        { "RegSetValueExA", key0, "", TYPE, REG_SZ },
        { "RegSetValueExA", key0, "", SIZE, page0 },
        { "RegSetValueExA", key1, "", TYPE, REG_SZ },
        { "RegSetValueExA", key1, "", SIZE, page1 },
        { "RegSetValueExA", key0, "contexts", TYPE, REG_BINARY },
        { "RegSetValueExA", key0, "contexts", SIZE, 1 },
        { "RegSetValueExA", key1, "contexts", TYPE, REG_BINARY },
        { "RegSetValueExA", key1, "contexts", SIZE, 1 },
        { "GetFileAttributesA", link, NULL, ERROR_MODE, quiet },
        { "GetFileAttributesA", script, NULL, ERROR_MODE, quiet },
        { "GetFileAttributesA", dataFolder, NULL, ERROR_MODE, quiet },
        { "DeleteFileA", link, NULL, ERROR_MODE, quiet },
        { "PathFileExistsA", JoinForTest(ShortToolFolder, "lorviq.htm"), NULL, ERROR_MODE, quiet },
        { "PathFileExistsA", JoinForTest(ShortToolFolder, "lorviq2.htm"), NULL, ERROR_MODE, quiet },
        { "GetShortPathNameA", ToolFolder, NULL, ERROR_MODE, quiet },
        { "CreateDirectoryA", dataFolder, NULL, ERROR_MODE, quiet },
        { "fopen", InTool("path.js"), NULL, ERROR_MODE, quiet },
        { "IPersistFile::Save", "", NULL, ERROR_MODE, quiet },
        { "MessageBoxA", "", NULL, ERROR_MODE, userMode },
        { "GetModuleFileNameA", "", NULL, EXTRA, FALSE },
        { "GetModuleFileNameA", "", NULL, SIZE, MAX_PATH },
        { "GetShortPathNameA", ToolFolder, NULL, SIZE, MAX_PATH },
        { "GetCurrentDirectoryA", "", NULL, SIZE, MAX_PATH },
        { "SHGetSpecialFolderPathA", "", NULL, FLAGS, CSIDL_APPDATA },
        { "SHGetSpecialFolderPathA", "", NULL, OPTIONS, FALSE },
        { "CreateDirectoryA", dataFolder, NULL, EXTRA, FALSE },
        { "CoCreateInstance", "", NULL, FLAGS, CLSCTX_INPROC_SERVER },
        { "CoCreateInstance", "", NULL, EXTRA, FALSE },
        { "MultiByteToWideChar", link, NULL, FLAGS, CP_ACP },
        { "MultiByteToWideChar", link, NULL, EXTRA, FALSE },
        { "MultiByteToWideChar", link, NULL, COUNT, (DWORD)-1 },
        { "MultiByteToWideChar", link, NULL, SIZE, MAX_PATH },
        { "IPersistFile::Save", "", NULL, OPTIONS, TRUE },
    };
    for (const auto &row : rows) {
        int seen = 0;
        std::string what = std::string(row.call) + " " + row.subject +
                           (row.valueName != NULL ? std::string(" value \"") + row.valueName + "\"" : "") +
                           ": " + fieldNames[row.field];
        for (int i = 0; i < StandinAskedCount(); i++) {
            const StandinCall &call = *StandinAskedAt(i);
            if (call.name != row.call || (!row.subject.empty() && call.subject != row.subject) ||
                (row.valueName != NULL && call.valueName != row.valueName))
                continue;
            seen++;
            const DWORD got[] = { call.access, call.options, call.type, call.size, call.flags,
                                  (DWORD)call.count, (DWORD)call.extra, call.errorMode };
            EXPECT_EQ(row.expected, got[row.field]) << what << ", call " << i;
        }
        EXPECT_NE(0, seen) << what << ": no such call";
    }
    EXPECT_EQ(userMode, StandinErrorMode()) << "the error mode is put back";
}

}  // namespace
