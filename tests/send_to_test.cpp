// The Send To shortcut: finding the folder, syncing the box, creating and
// deleting the link through the ShellLink object.
#include "tests/tool_machine.h"

#include <string.h>

#include "tests/expected_texts.h"

namespace {

class SendTo : public ToolMachine {
protected:
    void SetSendToValue(DWORD type, const std::string &data)
    {
        WriteRegValue(ShellFoldersKey, SendToValueName, type, data);
    }
};

TEST_F(SendTo, SyncFollowsTheShortcutsExistence)
{
    const struct {
        BOOL present;
        UINT boxBefore;
        UINT boxAfter;
    } cases[] = {
        { TRUE, BST_UNCHECKED, BST_CHECKED },
        { FALSE, BST_CHECKED, BST_UNCHECKED },
        { FALSE, BST_UNCHECKED, BST_UNCHECKED },
    };
    for (const auto &c : cases) {
        ResetMachine();
        if (c.present)
            WriteFileBytes(LinkPath().c_str(), "any");
        Tick(IDC_SENDTO, c.boxBefore);
        PassOutcome seen = {};
        EXPECT_EQ(1, SyncSendToCheck(dialog, IDC_SENDTO, SendToValueName, &seen));
        EXPECT_EQ(0, seen.unseen);
        EXPECT_EQ(c.boxAfter, Box(IDC_SENDTO)) << "present " << c.present;
    }
}

// What other programs may have left in the "SendTo" value. A usable one
// names the folder; any other ends both operations as a missing key does.
struct FolderValueCase {
    const char *name;
    BOOL keyPresent;
    DWORD type;
    std::string data;
    BOOL usable;
};

TEST_F(SendTo, ABadFolderValueLeavesEverythingAlone)
{
    const std::string folder(SendToFolder);
    const FolderValueCase cases[] = {
        { "terminated REG_SZ", TRUE, REG_SZ, folder + '\0', TRUE },
        { "REG_SZ stored without its terminator", TRUE, REG_SZ, folder, TRUE },
        { "no shell-folders key", FALSE, REG_NONE, "", FALSE },
        { "value missing", TRUE, REG_NONE, "", FALSE },
        { "REG_EXPAND_SZ", TRUE, REG_EXPAND_SZ, folder + '\0', FALSE },
        { "REG_BINARY", TRUE, REG_BINARY, folder + '\0', FALSE },
        { "empty string", TRUE, REG_SZ, std::string(1, '\0'), FALSE },
        { "zero bytes", TRUE, REG_SZ, "", FALSE },
        { "260 bytes, no terminator", TRUE, REG_SZ, folder + std::string(260 - folder.size(), 'x'), FALSE },
        { "longer than the buffer", TRUE, REG_SZ, folder + std::string(300, 'x') + '\0', FALSE },
    };
    for (const FolderValueCase &c : cases) {
        for (UINT box : { (UINT)BST_UNCHECKED, (UINT)BST_CHECKED }) {
            ResetMachine();
            RegDeleteKeyA(HKEY_CURRENT_USER, ShellFoldersKey);
            if (c.keyPresent)
                MakeRegKey(ShellFoldersKey);
            if (c.type != REG_NONE)
                SetSendToValue(c.type, c.data);
            WriteFileBytes(LinkPath().c_str(), "existing");
            Tick(IDC_SENDTO, box);

            SCOPED_TRACE(std::string(c.name) + (box ? ", ticked" : ", clear"));
            Tick(IDC_SENDTO, BST_UNCHECKED);
            PassOutcome seen = {};
            EXPECT_EQ(c.usable ? 1 : 0, SyncSendToCheck(dialog, IDC_SENDTO, SendToValueName, &seen));
            EXPECT_EQ(0, seen.unseen) << "no folder is not an unseen one";
            EXPECT_EQ(c.usable ? (UINT)BST_CHECKED : (UINT)BST_UNCHECKED, Box(IDC_SENDTO));

            Tick(IDC_SENDTO, box);
            PassOutcome outcome = {};
            int result = ApplySendToShortcut(dialog, IDC_SENDTO, SendToValueName, &outcome);
            BOOL present = PathFileExistsA(LinkPath().c_str());
            if (c.usable) {
                EXPECT_EQ(box ? 1 : 0, result);
                EXPECT_EQ(box != 0, present);
                EXPECT_FALSE(outcome.writeFailed);
            } else {
                EXPECT_EQ(0, result);
                EXPECT_EQ("existing", ReadFileBytes(LinkPath().c_str())) << "touched nothing";
                EXPECT_EQ(box != 0, outcome.writeFailed) << "a ticked box could not be carried out";
            }
        }
    }
}

TEST_F(SendTo, AFolderThatIsNotThereHoldsNoShortcut)
{
    // The value may name a folder that was never made or is gone: no
    // shortcut is there, so the box is cleared and a clear box is carried
    // out; a tick is not (the folder is not made for it).
    for (UINT box : { (UINT)BST_UNCHECKED, (UINT)BST_CHECKED }) {
        ResetMachine();
        SetSendToValue(REG_SZ, InRoot("Gone\\SendTo") + '\0');
        Tick(IDC_SENDTO, BST_CHECKED);
        SCOPED_TRACE(box ? "ticked" : "clear");
        PassOutcome seen = {};
        EXPECT_EQ(1, SyncSendToCheck(dialog, IDC_SENDTO, SendToValueName, &seen));
        EXPECT_EQ((UINT)BST_UNCHECKED, Box(IDC_SENDTO));
        Tick(IDC_SENDTO, box);
        PassOutcome outcome = {};
        EXPECT_EQ(0, ApplySendToShortcut(dialog, IDC_SENDTO, SendToValueName, &outcome));
        EXPECT_EQ(box != 0, outcome.writeFailed);
        EXPECT_FALSE(PathFileExistsA(InRoot("Gone").c_str()));
    }
}

TEST_F(SendTo, AFolderWindowsRefusesIsNotTakenForNone)
{
    // "|" makes a name Windows will not look at (ERROR_INVALID_NAME): the
    // box keeps its state, and neither a tick nor a clear can be carried out.
    for (UINT box : { (UINT)BST_UNCHECKED, (UINT)BST_CHECKED }) {
        ResetMachine();
        SetSendToValue(REG_SZ, InRoot("Send|To") + '\0');
        Tick(IDC_SENDTO, box);
        SCOPED_TRACE(box ? "ticked" : "clear");
        PassOutcome seen = {};
        EXPECT_EQ(0, SyncSendToCheck(dialog, IDC_SENDTO, SendToValueName, &seen));
        EXPECT_EQ((int)UNSEEN_SHORTCUT, seen.unseen);
        EXPECT_EQ(box, Box(IDC_SENDTO));
        PassOutcome outcome = {};
        EXPECT_EQ(0, ApplySendToShortcut(dialog, IDC_SENDTO, SendToValueName, &outcome));
        EXPECT_TRUE(outcome.writeFailed);
    }
}

TEST_F(SendTo, ATickedBoxSavesTheShortcutForTheCurrentDirectory)
{
    // The target comes from the current directory, not the tool folder,
    // and the script there is not looked for.
    const struct {
        const char *currentDirectory;
        const char *target;
    } cases[] = {
        { "Program Files\\Viewer Tool", "Program Files\\Viewer Tool\\LORVIQ3.WSF" },
        { "Documents and Settings", "Documents and Settings\\LORVIQ3.WSF" },
        // A drive root keeps its backslash and gets one more; the link
        // object keeps the target as a full path, with one.
        { "", "C:\\LORVIQ3.WSF" },
    };
    for (const auto &c : cases) {
        ResetMachine();
        MakeShortcut("C:\\elsewhere\\LORVIQ3.WSF");
        std::string current = *c.currentDirectory ? InRoot(c.currentDirectory) : "C:\\";
        std::string target = *c.currentDirectory ? InRoot(c.target) : c.target;
        ASSERT_TRUE(SetCurrentDirectoryA(current.c_str()));
        WriteFileBytes(target.c_str(), "<job></job>\r\n");
        Tick(IDC_SENDTO);
        PassOutcome outcome = {};
        EXPECT_EQ(1, ApplySendToShortcut(dialog, IDC_SENDTO, SendToValueName, &outcome));
        EXPECT_FALSE(outcome.writeFailed);
        LinkRead link = ReadShellLink(LinkPath().c_str());
        EXPECT_TRUE(link.loaded);
        EXPECT_EQ(target, link.target);
        EXPECT_EQ(Printable(ShortcutDescription), Printable(link.description));
        EXPECT_EQ("", link.arguments);
        EXPECT_EQ("", link.workingDirectory);
    }
}

TEST_F(SendTo, ATickedBoxWithoutItsScriptLeavesTheShortcutAlone)
{
    // Started from a zip or a download folder: no LORVIQ3.WSF in the
    // current directory. The choice is dropped as a ticked entry without its
    // page is; a working shortcut stays exactly as it was.
    const struct {
        const char *name;
        BOOL shortcutBefore;
        BOOL folderForScript;  // a folder where the script should be
    } cases[] = {
        { "no script, no shortcut", FALSE, FALSE },
        { "no script, a working shortcut", TRUE, FALSE },
        { "a folder named as the script", TRUE, TRUE },
    };
    for (const auto &c : cases) {
        ResetMachine();
        std::string downloads = InRoot("Downloads");
        MakeFolders(downloads.c_str());
        if (c.folderForScript)
            MakeFolders(JoinForTest(downloads, "LORVIQ3.WSF").c_str());
        if (c.shortcutBefore)
            MakeShortcut(InTool("LORVIQ3.WSF").c_str());
        std::string before = ReadFileBytes(LinkPath().c_str());
        ASSERT_TRUE(SetCurrentDirectoryA(downloads.c_str()));
        Tick(IDC_SENDTO);

        PassOutcome outcome = {};
        SCOPED_TRACE(c.name);
        EXPECT_EQ(0, ApplySendToShortcut(dialog, IDC_SENDTO, SendToValueName, &outcome));
        EXPECT_TRUE(outcome.notFound);
        EXPECT_FALSE(outcome.writeFailed);
        EXPECT_EQ((UINT)BST_UNCHECKED, Box(IDC_SENDTO)) << "the choice is dropped";
        EXPECT_EQ(c.shortcutBefore, IsFile(LinkPath().c_str()));
        EXPECT_EQ(Printable(before), Printable(ReadFileBytes(LinkPath().c_str())))
            << "the shortcut is not touched";
    }
}

TEST_F(SendTo, AClearBoxDeletesTheShortcut)
{
    const struct {
        const char *name;
        BOOL present;
        BOOL readOnly;
        BOOL presentAfter;
        BOOL failed;
    } cases[] = {
        { "no shortcut: nothing happens", FALSE, FALSE, FALSE, FALSE },
        { "shortcut: deleted", TRUE, FALSE, FALSE, FALSE },
        { "read-only shortcut: kept, reported", TRUE, TRUE, TRUE, TRUE },
    };
    for (const auto &c : cases) {
        ResetMachine();
        if (c.present)
            MakeShortcut("C:\\LORVIQ3.WSF");
        // Taking the shortcut away needs no script.
        DeleteFileA(InTool("lorviq3.wsf").c_str());
        if (c.readOnly)
            SetFileAttributesA(LinkPath().c_str(), FILE_ATTRIBUTE_READONLY);
        PassOutcome outcome = {};
        EXPECT_EQ(0, ApplySendToShortcut(dialog, IDC_SENDTO, SendToValueName, &outcome)) << c.name;
        EXPECT_EQ(c.presentAfter, PathFileExistsA(LinkPath().c_str())) << c.name;
        EXPECT_EQ(c.failed, outcome.writeFailed) << c.name;
    }
}

TEST_F(SendTo, PathsPastMaxPathAreRefusedWhole)
{
    // "\Lorvi-Q.LNK" and "\LORVIQ3.WSF" each add 12 bytes to their folder.
    const struct {
        BOOL longSendTo;
        size_t length;
        BOOL created;
    } cases[] = {
        { TRUE, 246, TRUE }, { TRUE, 247, TRUE }, { TRUE, 248, FALSE },
        { FALSE, 246, TRUE }, { FALSE, 247, TRUE }, { FALSE, 248, FALSE },
    };
    for (const auto &c : cases) {
        ResetMachine();
        std::string folder = MakeFolderOfLength(c.length);
        std::string link = LinkPath();
        if (c.longSendTo) {
            SetSendToValue(REG_SZ, folder + '\0');
            link = folder + "\\" + ExpectedShortcutName;
        } else {
            ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
            // A target past MAX_PATH is refused before the script is
            // looked for; where it fits, the script is there.
            if (c.created)
                WriteFileBytes((folder + "\\LORVIQ3.WSF").c_str(), "");
        }
        Tick(IDC_SENDTO);
        PassOutcome outcome = {};
        int result = ApplySendToShortcut(dialog, IDC_SENDTO, SendToValueName, &outcome);
        SCOPED_TRACE((c.longSendTo ? "Send To folder of " : "current directory of ") +
                     std::to_string(c.length));
        EXPECT_EQ(c.created ? 1 : 0, result);
        EXPECT_EQ(!c.created, outcome.writeFailed);
        LinkRead read = ReadShellLink(link.c_str());
        EXPECT_EQ(c.created, read.loaded);
        if (c.created && !c.longSendTo) {
            EXPECT_EQ(folder + "\\LORVIQ3.WSF", read.target);
        }
    }
}

}  // namespace
