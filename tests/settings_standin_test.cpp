// The load pass and the apply pass on machines only the stand-in makes: a
// moved or downloaded tool, calls that fail, and what each call is asked.
#include "tests/support/standin_tool_machine.h"
#include "tests/support/expected_texts.h"

#include <string.h>

#include <vector>

namespace {

// The calls named name made since the record was cleared that which
// picks, in the order made; none at all is a failure of its own, told as
// name and what.
template <typename Which>
std::vector<StandinCall> CallsWhere(LPCSTR name, const std::string &what, Which which)
{
    std::vector<StandinCall> found;
    for (int i = 0; i < StandinAskedCount(); i++) {
        const StandinCall &call = *StandinAskedAt(i);
        if (call.name == name && which(call))
            found.push_back(call);
    }
    if (found.empty())
        ADD_FAILURE() << name << what << ": no such call";
    return found;
}

// Every call named name, or those whose argument is value.
std::vector<StandinCall> Asked(LPCSTR name, std::string StandinCall::*argument = NULL,
                               const std::string &value = "")
{
    return CallsWhere(name, argument != NULL ? " of " + Printable(value) : "",
                      [&](const StandinCall &call) {
                          return argument == NULL || call.*argument == value;
                      });
}

// The registry calls named name on the key keyPath (hKey and lpSubKey
// together), and on its value valueName when one is named.
std::vector<StandinCall> AskedOnKey(LPCSTR name, const std::string &keyPath,
                                    LPCSTR valueName = NULL)
{
    std::string what = " on " + keyPath +
                       (valueName != NULL ? std::string(" value \"") + valueName + "\"" : "");
    return CallsWhere(name, what, [&](const StandinCall &call) {
        std::string key = call.hKey.empty() || call.lpSubKey.empty()
                              ? call.hKey + call.lpSubKey
                              : call.hKey + "\\" + call.lpSubKey;
        return key == keyPath && (valueName == NULL || call.lpValueName == valueName);
    });
}

class Settings : public StandinToolMachine {
protected:
    // Checks that exactly the one message was shown, owned by the dialog.
    void ExpectOnlyMessage(LPCSTR text, UINT icon)
    {
        std::vector<StandinCall> shown = MessageBoxesShown();
        ASSERT_EQ(1u, shown.size()) << Messages();
        EXPECT_EQ(dialog, shown[0].hWnd);
        EXPECT_EQ(Printable(text), Printable(shown[0].lpText));
        EXPECT_EQ(Printable(MessageCaption), Printable(shown[0].lpCaption));
        EXPECT_EQ(MB_OK | icon, shown[0].uType);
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
        MakeProductFolder(folder, withProduct ? ALL_PRODUCT_FILES : NO_PRODUCT_FILES);
        std::string exe = JoinForTest(folder, "lq_setup.exe");
        WriteFileBytes(exe.c_str(), "MZ");
        StandinSetModuleFileName(exe.c_str());
    }
};

TEST_F(Settings, TypicalUseRegistersTheFirstEntry)
{
    LoadSettings(dialog);
    EXPECT_EQ(0u, MessageBoxesShown().size());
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
    EXPECT_EQ(2u, MessageBoxesShown().size());
    EXPECT_EQ(before, ReadFileBytes(InTool("path.js").c_str()));
    EXPECT_TRUE(ReadShellLink(LinkPath().c_str()).loaded);
}

TEST_F(Settings, FirstStartWithoutPagesSaysSoOnlyOnOk)
{
    RemovePage("lorviq.htm");
    RemovePage("lorviq2.htm");
    LoadSettings(dialog);
    EXPECT_EQ(0u, MessageBoxesShown().size()) << "only ticked entries are checked";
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
    HWND okButton = GetDlgItem(dialog, IDOK);
    int disabled = -1, shown = -1;
    for (int i = 0; i < StandinAskedCount(); i++) {
        const StandinCall *call = StandinAskedAt(i);
        if (call->name == "EnableWindow" && call->hWnd == okButton && call->bEnable == FALSE)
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
    EXPECT_EQ(0u, MessageBoxesShown().size());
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
        EXPECT_EQ(0u, MessageBoxesShown().size());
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

// What the opening could not look at is looked at again on OK: a share
// down at opening may be back, and the shortcut there is then done as the
// box says. Where it is still out of reach, a shortcut the box never showed
// is no success.
TEST_F(Settings, OkLooksAtTheSendToFolderAgain)
{
    const struct {
        const char *name;
        BOOL reachableAtOk;
        UINT box;             // as the user leaves it
        const char *target;   // the shortcut's after OK, or NULL for none
        LPCSTR message;
    } cases[] = {
        { "back at OK, left clear", TRUE, BST_UNCHECKED, NULL, SuccessMessage },
        { "back at OK, ticked", TRUE, BST_CHECKED, "C:\\Program Files\\Viewer Tool\\LORVIQ3.WSF",
          SuccessMessage },
        { "still down at OK, left clear", FALSE, BST_UNCHECKED, "C:\\OLD\\LORVIQ3.WSF",
          PartialFailureMessage },
    };
    for (const auto &c : cases) {
        ResetMachine();
        MakeShortcut("C:\\OLD\\LORVIQ3.WSF");
        // The server does not answer whoever asks for the shortcut.
        StandinFailCall("GetFileAttributesA", 0, ERROR_BAD_NETPATH);
        StandinFailCall("DeleteFileA", 0, ERROR_BAD_NETPATH);
        LoadSettings(dialog);
        SCOPED_TRACE(c.name);
        ASSERT_EQ(0u, MessageBoxesShown().size()) << Messages();
        ASSERT_EQ((UINT)BST_UNCHECKED, Box(IDC_SENDTO)) << "not seen, so not shown";
        ASSERT_TRUE(PathFileExistsA(LinkPath().c_str())) << "left alone at opening";

        if (c.reachableAtOk)
            StandinClearFaults();
        Tick(IDC_SENDTO, c.box);
        StandinClearAsked();
        ApplySettings(dialog, 1);
        StandinClearFaults();
        ExpectOnlyMessage(c.message, c.message == SuccessMessage ? MB_ICONINFORMATION
                                                                : MB_ICONERROR);
        if (c.target == NULL) {
            EXPECT_FALSE(PathFileExistsA(LinkPath().c_str()));
        } else {
            EXPECT_EQ(c.target, ReadShellLink(LinkPath().c_str()).target);
        }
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
        StandinClearAsked();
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
        EXPECT_EQ(0u, MessageBoxesShown().size());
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
    EXPECT_EQ(0u, MessageBoxesShown().size());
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
        // The module name is the folder and "\lq_setup.exe".
        std::string folder = MakeFolderOfLength(c.length - strlen("\\lq_setup.exe"));
        MoveToolTo(folder.c_str(), TRUE);
        Tick(IDC_VIEW_IMAGE);
        SCOPED_TRACE("module name of " + std::to_string(c.length) + " bytes");
        EXPECT_EQ(c.result, ApplySettings(dialog, 1));
        ExpectOnlyMessage(c.result ? SuccessMessage : NotFoundMessage,
                          c.result ? MB_ICONINFORMATION : MB_ICONERROR);
        EXPECT_EQ(c.result == 1, PathFileExistsA(JoinForTest(folder, "path.js").c_str()));
    }
}

// A folder of exactly length bytes in code page 932 that is its own 8.3
// form, on a volume without 8.3 names: names of one kanji (two bytes, one
// UTF-16 unit), then capitals for what is left. Its module name still fits
// in MAX_PATH UTF-16 units, and in bytes its 8.3 form is as long as the
// pages' room allows, which no ASCII folder can be beside a module name
// that fits.
std::string MakeKanjiFolderOfLength(size_t length)
{
    std::string folder = MachineRoot();
    while (length - folder.size() > 5) {
        folder += "\\\x89\xE6";  // 画
        MakeFolders(folder.c_str());
        StandinStripShortName(folder.c_str());
    }
    if (length - folder.size() >= 2)
        folder += "\\" + std::string(length - folder.size() - 1, 'D');
    if (folder.size() != length)
        ADD_FAILURE() << "no folder of " << length << " bytes below " << MachineRoot();
    MakeFolders(folder.c_str());
    return folder;
}

TEST_F(Settings, TheToolFoldersShortFormLeavesRoomForTheLongerPage)
{
    // The entries name the pages through the 8.3 form, which must leave
    // room for "\lorviq2.htm" (12 bytes), the longer page name: 247 bytes
    // do, 248 do not, and then nothing points into the folder.
    const struct {
        size_t length;
        LPCSTR message;
    } cases[] = { { 247, SuccessMessage }, { 248, PartialFailureMessage } };
    for (const auto &c : cases) {
        ResetMachine();
        StandinSetCodePage(932);
        std::string folder = MakeKanjiFolderOfLength(c.length);
        MoveToolTo(folder.c_str(), TRUE);
        Tick(IDC_VIEW_IMAGE);
        Tick(IDC_LIST_IMAGES);
        SCOPED_TRACE("a tool folder of " + std::to_string(c.length) + " bytes");
        EXPECT_EQ(1, ApplySettings(dialog, 1));
        BOOL done = c.message == SuccessMessage;
        ExpectOnlyMessage(c.message, done ? MB_ICONINFORMATION : MB_ICONERROR);
        EXPECT_EQ(done ? Printable(JoinForTest(folder, "lorviq2.htm") + '\0') : "",
                  Printable(PageValue(1)));
        EXPECT_EQ(done, IsFile(JoinForTest(folder, "path.js").c_str()));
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
        { "module name unavailable in UTF-16", "GetModuleFileNameW", "" },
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
        StandinClearAsked();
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
    // Everything registered; opened; OK with all ticked; OK with all cleared.
    for (int box : { IDC_VIEW_IMAGE, IDC_LIST_IMAGES, IDC_SENDTO })
        Tick(box);
    ASSERT_EQ(1, ApplySettings(dialog, 0));
    const UINT userMode = SEM_NOOPENFILEERRORBOX;
    SetErrorMode(userMode);
    StandinClearAsked();
    dialog = StandinCreateDialog();
    LoadSettings(dialog);
    EXPECT_EQ(userMode, StandinErrorMode()) << "after the load pass";
    ApplySettings(dialog, 1);
    for (int box : { IDC_VIEW_IMAGE, IDC_LIST_IMAGES, IDC_SENDTO })
        Tick(box, BST_UNCHECKED);
    ApplySettings(dialog, 1);
    ASSERT_EQ(Printable(std::string(SuccessMessage) + " | " + SuccessMessage),
              Printable(Messages()));

    // The entries' keys: opened to be read, made to be written, and given
    // their page (a REG_SZ with its terminator) and one byte of contexts.
    const std::string page0 = JoinForTest(ShortToolFolder, "lorviq.htm");
    const std::string page1 = JoinForTest(ShortToolFolder, "lorviq2.htm");
    const struct {
        std::string key;
        std::string page;
    } entries[] = { { MenuEntryTable[0].keyPath, page0 }, { MenuEntryTable[1].keyPath, page1 } };
    for (const auto &entry : entries) {
        SCOPED_TRACE(entry.key);
        for (const StandinCall &c : AskedOnKey("RegOpenKeyExA", entry.key)) {
            EXPECT_EQ(0u, c.ulOptions);
            EXPECT_EQ((REGSAM)KEY_READ, c.samDesired);
        }
        for (const StandinCall &c : AskedOnKey("RegCreateKeyExA", entry.key)) {
            EXPECT_EQ((DWORD)REG_OPTION_NON_VOLATILE, c.dwOptions);
            EXPECT_EQ((REGSAM)KEY_ALL_ACCESS, c.samDesired);
        }
        for (const StandinCall &c : AskedOnKey("RegSetValueExA", entry.key, "")) {
            EXPECT_EQ((DWORD)REG_SZ, c.dwType);
            EXPECT_EQ(Printable(entry.page + '\0'), Printable(c.lpData));
            EXPECT_EQ((DWORD)entry.page.size() + 1, c.cbData);
        }
        for (const StandinCall &c : AskedOnKey("RegSetValueExA", entry.key, "contexts")) {
            EXPECT_EQ((DWORD)REG_BINARY, c.dwType);
            EXPECT_EQ(1u, c.cbData);
        }
    }
    for (const StandinCall &c : Asked("RegCreateKeyExA")) {
        EXPECT_EQ(0u, c.Reserved);
        EXPECT_EQ(nullptr, c.lpClass);
        EXPECT_EQ(nullptr, c.lpSecurityAttributes);
    }

    // The Send To folder: the shell-folders key opened only to query it,
    // the value read into a MAX_PATH buffer.
    for (const StandinCall &c : AskedOnKey("RegOpenKeyExA", ShellFoldersKey))
        EXPECT_EQ((REGSAM)KEY_QUERY_VALUE, c.samDesired);
    for (const StandinCall &c : AskedOnKey("RegQueryValueExA", ShellFoldersKey, "SendTo"))
        EXPECT_EQ((DWORD)MAX_PATH, c.cbData);

    // The tool's own folder and the current directory, into MAX_PATH
    // buffers; the application-data folder as it is, not made for us.
    for (const StandinCall &c : Asked("GetModuleFileNameA")) {
        EXPECT_EQ(nullptr, c.hModule);
        EXPECT_EQ((DWORD)MAX_PATH, c.nSize);
    }
    // Its 8.3 form asked for with a backslash, which keeps a final space
    // or dot in the name, into a buffer with room for that backslash; and
    // checked to lead back to the folder itself.
    const std::string askedFolder = std::string(ToolFolder) + "\\";
    for (LPCSTR call : { "GetShortPathNameW", "GetLongPathNameW" }) {
        ASSERT_FALSE(Asked(call).empty()) << call;
        for (const StandinCall &c : Asked(call))
            EXPECT_EQ((DWORD)MAX_PATH + 1, c.cchBuffer) << call;
    }
    EXPECT_FALSE(Asked("GetShortPathNameW", &StandinCall::lpszLongPath, askedFolder).empty());
    for (const StandinCall &c : Asked("GetCurrentDirectoryA"))
        EXPECT_EQ((DWORD)MAX_PATH, c.nBufferLength);
    for (const StandinCall &c : Asked("SHGetSpecialFolderPathA")) {
        EXPECT_EQ(CSIDL_APPDATA, c.csidl);
        EXPECT_EQ(FALSE, c.fCreate);
    }
    const std::string dataFolder = JoinForTest(AppDataFolder, "lorviq");
    for (const StandinCall &c : Asked("CreateDirectoryA", &StandinCall::lpPathName, dataFolder))
        EXPECT_EQ(nullptr, c.lpSecurityAttributes);

    // The shortcut: an in-process ShellLink object of no outer one, its
    // path converted whole from the ANSI code page into a MAX_PATH buffer,
    // saved as the object's file from then on.
    const std::string link = LinkPath();
    for (const StandinCall &c : Asked("CoCreateInstance")) {
        EXPECT_EQ(nullptr, c.pUnkOuter);
        EXPECT_EQ((DWORD)CLSCTX_INPROC_SERVER, c.dwClsContext);
    }
    for (const StandinCall &c : Asked("MultiByteToWideChar", &StandinCall::lpMultiByteStr, link)) {
        EXPECT_EQ((UINT)CP_ACP, c.CodePage);
        EXPECT_EQ(0u, c.dwFlags);
        EXPECT_EQ(-1, c.cbMultiByte);
        EXPECT_EQ(MAX_PATH, c.cchWideChar);
    }
    for (const StandinCall &c : Asked("IPersistFile::Save")) {
        EXPECT_EQ(link, c.pszFileName);
        EXPECT_EQ(TRUE, c.fRemember);
    }

    // The mode each call ran under: every call that may touch a disk
    // without the critical-error box, on top of the user's own mode; the
    // message in the user's mode.
    const UINT quiet = userMode | SEM_FAILCRITICALERRORS;
    const struct {
        const char *call;
        std::string StandinCall::*argument;  // NULL: every call of that name
        std::string value;
        UINT errorMode;
    } modes[] = {
        { "GetFileAttributesA", &StandinCall::lpFileName, link, quiet },
        { "GetFileAttributesA", &StandinCall::lpFileName, InTool("LORVIQ3.WSF"), quiet },
        { "GetFileAttributesA", &StandinCall::lpFileName, dataFolder, quiet },
        { "DeleteFileA", &StandinCall::lpFileName, link, quiet },
        { "PathFileExistsA", &StandinCall::pszPath, page0, quiet },
        { "PathFileExistsA", &StandinCall::pszPath, page1, quiet },
        { "GetShortPathNameW", &StandinCall::lpszLongPath, askedFolder, quiet },
        { "CreateDirectoryA", &StandinCall::lpPathName, dataFolder, quiet },
        { "fopen", &StandinCall::filename, InTool("path.js"), quiet },
        { "IPersistFile::Save", NULL, "", quiet },
        { "MessageBoxA", NULL, "", userMode },
    };
    for (const auto &m : modes) {
        for (const StandinCall &c : Asked(m.call, m.argument, m.value))
            EXPECT_EQ(m.errorMode, c.errorMode) << m.call << " " << Printable(m.value);
    }
    EXPECT_EQ(userMode, StandinErrorMode()) << "the error mode is put back";
}

TEST_F(Settings, AnotherCodePageChangesNothingAndSaysWhyInUtf16)
{
    // Where Windows gives the tool another code page than its manifest
    // asks (Windows 10 of another language), its code page 932 names would
    // be read as other names: it shows the refusal, owned by no window, in
    // UTF-16, and leaves the machine as it was. On 932 nothing is shown.
    const struct {
        UINT codePage;
        int result;
    } cases[] = { { 932, 1 }, { 1252, 0 } };
    for (const auto &c : cases) {
        ResetMachine();
        StandinSetCodePage(c.codePage);
        StandinClearAsked();
        SCOPED_TRACE("code page " + std::to_string(c.codePage));
        StandinMachineState before = StandinSnapshot();
        EXPECT_EQ(c.result, CheckCodePage());
        EXPECT_TRUE(before == StandinSnapshot()) << "the machine changed";
        EXPECT_EQ(0u, MessageBoxesShown().size()) << Messages();
        std::vector<StandinCall> shown = Recorded("MessageBoxW", TRUE);
        if (c.result == 1) {
            EXPECT_EQ(0u, shown.size());
            continue;
        }
        ASSERT_EQ(1u, shown.size());
        EXPECT_EQ(NULL, shown[0].hWnd);
        EXPECT_EQ(Printable(ExpectedOtherCodePageMessage), Printable(shown[0].lpText));
        EXPECT_EQ(Printable(ExpectedWideCaption), Printable(shown[0].lpCaption));
        EXPECT_EQ((UINT)(MB_OK | MB_ICONWARNING), shown[0].uType);
    }
}

}  // namespace
