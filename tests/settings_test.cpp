// The load pass and the apply pass, as the dialog runs them.
#include "tests/standin_tool_machine.h"

namespace {

// Runs LoadSettings and ApplySettings against a simulated machine and checks what they leave
// behind: registry keys, the shortcut, path.js, the boxes and the messages shown. A test ticks
// boxes, applies with second argument 1 (message and script) or 0 (neither), then reads the
// machine back. Replacing dialog with a new one stands for opening the tool again, because the
// registry and files carry over. The table tests call SetUp and TearDown around each row, so that
// no row sees what another one wrote.
class Settings : public StandinToolMachine {
protected:
    // Checks that exactly the one message was shown, owned by the dialog.
    void ExpectOnlyMessage(LPCSTR text, UINT icon)
    {
        // An ASSERT, because the record at index 0 is read next. It leaves only this helper; the
        // calling test goes on with its own checks.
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
        // A NULL value name reads the key's default value, which holds the page's path. The data
        // includes the terminating zero byte, so the expected strings have '\0' added.
        return ReadRegValue(MenuEntryTable[row].keyPath, NULL).data;
    }
    // The tool, with its pages, in a new folder that has no 8.3 alias.
    void MoveToolTo(LPCSTR folder, BOOL withPages)
    {
        MakeFolders(folder);
        std::string exe = JoinForTest(folder, "lq_setup.exe");
        WriteFileBytes(exe.c_str(), "MZ");
        // From here on the tool finds its own folder through this name, so the pages it looks for
        // are those in the new folder.
        StandinSetModuleFileName(exe.c_str());
        if (withPages) {
            WriteFileBytes(JoinForTest(folder, "lorviq.htm").c_str(), "");
            WriteFileBytes(JoinForTest(folder, "lorviq2.htm").c_str(), "");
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
    // The page is registered under the 8.3 form of the tool's folder, while the script checked
    // below goes to the same folder by its long name.
    EXPECT_EQ(std::string("C:\\PROGRA~1\\VIEWER~1\\lorviq.htm") + '\0', PageValue(0));
    EXPECT_EQ(std::string(1, '\x32'), ReadRegValue(MenuEntryTable[0].keyPath, "contexts").data);
    // An entry whose box stays unticked gets no key at all, and an unticked Send To gets no
    // shortcut.
    EXPECT_FALSE(RegKeyExists(MenuEntryTable[1].keyPath));
    EXPECT_FALSE(PathFileExistsA(LinkPath().c_str()));
    EXPECT_TRUE(PathFileExistsA(JoinForTest(AppDataFolder, "lorviq").c_str()));
    // The path stands inside a JavaScript string, so the file holds two backslashes for each one
    // in the path. The C++ literal doubles them again, hence four here.
    EXPECT_EQ(Printable("var datpath = \"C:\\\\Documents and Settings\\\\user\\\\Application Data"
                        "\\\\lorviq\\\\filter.dat\";\r\n"),
              Printable(ReadFileBytes(InTool("path.js").c_str())))
        << "written in the long form of the tool folder";
}

TEST_F(Settings, OkWithNothingChangedRunsEveryStepAgain)
{
    Tick(IDC_VIEW_IMAGE);
    Tick(IDC_SENDTO);
    ASSERT_EQ(1, ApplySettings(dialog, 1));
    std::string before = ReadFileBytes(InTool("path.js").c_str());
    // Deleted so that its return proves a second write; if it were left in place, a skipped step
    // would look the same as a repeated one.
    DeleteFileA(InTool("path.js").c_str());
    LoadSettings(dialog);
    EXPECT_EQ(1, ApplySettings(dialog, 1));
    // One message for each of the two apply passes; the load pass between them adds none.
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
    // A ticked entry whose page is missing is unticked by the apply pass, so the dialog shows what
    // is really registered.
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

    // A fresh dialog starts with its boxes unticked and OK enabled, so what is checked below comes
    // from the load pass and not from the earlier ticks.
    dialog = StandinCreateDialog();
    LoadSettings(dialog);
    ExpectOnlyMessage(NotFoundMessage, MB_ICONERROR);
    EXPECT_FALSE(OkEnabled());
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
    // Set apart from the tool's folder on purpose: the pages must follow the module's folder
    // (C:\Tools\New), but the shortcut's target follows the current directory (C:\Tools).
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

TEST_F(Settings, OpeningRewritesNothingItCouldNotSee)
{
    // A key or shortcut that could not be looked at reads as absent; the
    // silent pass would then remove it.
    const struct {
        const char *call;
        // Which call of that name fails. The load pass opens the two entries' keys first, so the
        // third RegOpenKeyExA is the one for the shell folders.
        int occurrence;
    } cases[] = {
        { "RegOpenKeyExA", 1 },         // the first entry's key
        { "RegOpenKeyExA", 3 },         // the shell-folders key
        { "RegQueryValueExA", 1 },      // the "SendTo" value
        { "GetFileAttributesA", 1 },    // the shortcut
    };
    for (const auto &c : cases) {
        SetUp();
        Tick(IDC_VIEW_IMAGE);
        Tick(IDC_SENDTO);
        ASSERT_EQ(1, ApplySettings(dialog, 0));
        // Taken before the move, so it holds the page's path in the old folder. An entry repointed
        // to C:\Tools\New would differ from it.
        StandinMachineState before = StandinSnapshot();
        MoveToolTo("C:\\Tools\\New", TRUE);

        dialog = StandinCreateDialog();
        // Set after the first apply pass, so that the load pass is what meets the failure, and
        // cleared before the checks so that they don't meet it.
        StandinFailCall(c.call, c.occurrence, ERROR_ACCESS_DENIED);
        LoadSettings(dialog);
        StandinClearFaults();
        SCOPED_TRACE(std::string(c.call) + " call " + std::to_string(c.occurrence));
        EXPECT_EQ(0, StandinMessageBoxCount());
        EXPECT_TRUE(OkEnabled());
        EXPECT_TRUE(ReadShellLink(LinkPath().c_str()).loaded);
        // at() throws when the value is absent, so a removed entry fails the test too and can't
        // pass as two equal empty strings.
        EXPECT_EQ(before.at(std::string("value ") + MenuEntryTable[0].keyPath + "\\"),
                  StandinSnapshot().at(std::string("value ") + MenuEntryTable[0].keyPath + "\\"))
            << "not even repointed";
        TearDown();
    }
}

TEST_F(Settings, ASilentPassShowsNothingAndWritesNoScript)
{
    Tick(IDC_VIEW_IMAGE);
    RemovePage("lorviq.htm");
    // The result still tells of the missing page; only the message and the script are left out
    // when the second argument is 0.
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
    } cases[] = {
        { NULL, FALSE, SuccessMessage },
        { "RegCreateKeyExA", FALSE, PartialFailureMessage },
        { "RegSetValueExA", FALSE, PartialFailureMessage },
        { "IPersistFile::Save", FALSE, PartialFailureMessage },
        { "CoCreateInstance", FALSE, PartialFailureMessage },
        { "SHGetSpecialFolderPathA", FALSE, PartialFailureMessage },
        { "fopen", FALSE, PartialFailureMessage },
        { "fprintf", FALSE, PartialFailureMessage },
        { "fclose", FALSE, PartialFailureMessage },
        { "DeleteFileA", FALSE, PartialFailureMessage },
        { "RegDeleteKeyA", FALSE, PartialFailureMessage },
        // A missing page outranks every other failure.
        { "fopen", TRUE, NotFoundMessage },
    };
    for (const auto &c : cases) {
        SetUp();
        // Row 0 and Send To on, an old shortcut and entry to take away.
        MakeRegKey(MenuEntryTable[1].keyPath);
        MakeShortcut("C:\\LORVIQ3.WSF");
        Tick(IDC_VIEW_IMAGE);
        // DeleteFileA is called only when there is a shortcut to take away, so that row leaves
        // Send To unticked. The other rows tick it, which is what brings them to CoCreateInstance
        // and IPersistFile::Save.
        BOOL removeShortcut = c.call != NULL && strcmp(c.call, "DeleteFileA") == 0;
        Tick(IDC_SENDTO, removeShortcut ? BST_UNCHECKED : BST_CHECKED);
        if (c.pageMissing)
            RemovePage("lorviq.htm");
        // Set once the row's keys and files are in place, so that the first call counted is made
        // by the apply pass and not by the preparation.
        if (c.call != NULL)
            StandinFailCall(c.call, 1, 0);
        ApplySettings(dialog, 1);
        SCOPED_TRACE(c.call != NULL ? c.call : "no failure");
        // Compares the pointers, not the texts: the table holds the same constants.
        ExpectOnlyMessage(c.message, c.message == SuccessMessage ? MB_ICONINFORMATION
                                                                 : MB_ICONERROR);
        TearDown();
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
        SetUp();
        // The name is "C:\" (3), the m's, then "\lq_setup.exe" (13). For 259 there are 243 m's,
        // and 259 bytes with the terminator just fill a buffer of 260. With 260 the terminator no
        // longer fits, the name is cut, and the tool must refuse it.
        std::string folder = "C:\\" + std::string(c.length - 3 - 13, 'm');
        MoveToolTo(folder.c_str(), TRUE);
        Tick(IDC_VIEW_IMAGE);
        SCOPED_TRACE("module name of " + std::to_string(c.length) + " bytes");
        EXPECT_EQ(c.result, ApplySettings(dialog, 1));
        ExpectOnlyMessage(c.result ? SuccessMessage : NotFoundMessage,
                          c.result ? MB_ICONINFORMATION : MB_ICONERROR);
        // The script goes into the tool's own folder, so it can be written only when that folder
        // is known.
        EXPECT_EQ(c.result == 1, PathFileExistsA(JoinForTest(folder, "path.js").c_str()));
        TearDown();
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
        SetUp();
        // Row 1 has a key but its box is unticked, so an ordinary apply pass would delete it. That
        // it survives shows the pass stopped before touching any entry.
        MakeRegKey(MenuEntryTable[1].keyPath);
        Tick(IDC_VIEW_IMAGE);
        if (!c.moduleName.empty())
            StandinSetModuleFileName(c.moduleName.c_str());
        // Occurrence 0, unlike the 1 used elsewhere, has to cover both passes: the fault isn't set
        // again before LoadSettings below, which must fail as well.
        if (c.call != NULL)
            StandinFailCall(c.call, 0, 0);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(0, ApplySettings(dialog, 1));
        ExpectOnlyMessage(NotFoundMessage, MB_ICONERROR);
        EXPECT_FALSE(RegKeyExists(MenuEntryTable[0].keyPath)) << "nothing written";
        EXPECT_TRUE(RegKeyExists(MenuEntryTable[1].keyPath)) << "nothing deleted";
        EXPECT_FALSE(PathFileExistsA(InTool("path.js").c_str()));
        // Unlike a missing page, an unknown folder says nothing about this entry, so its tick is
        // kept.
        EXPECT_EQ((UINT)BST_CHECKED, Box(IDC_VIEW_IMAGE));

        // At opening, the same blocks OK.
        dialog = StandinCreateDialog();
        // Drops the apply pass's message; ExpectOnlyMessage wants exactly one, the load pass's
        // own.
        StandinClearMessageBoxes();
        LoadSettings(dialog);
        EXPECT_FALSE(OkEnabled());
        ExpectOnlyMessage(NotFoundMessage, MB_ICONERROR);
        TearDown();
    }
}

}  // namespace
