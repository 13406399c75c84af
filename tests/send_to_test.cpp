// The Send To shortcut: finding the folder, syncing the box, creating and
// deleting the link through the ShellLink object.
#include "tests/support/tool_machine.h"

#include "tests/support/expected_texts.h"

#include <string.h>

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

// What other programs may have left in the "SendTo" value, as the tool
// reads it.
enum FolderReading {
    FOLDER,     // names the folder
    NO_FOLDER,  // unusable: both operations end as for a missing key
    GONE,       // names a folder that is not there: it holds no shortcut
    REFUSED,    // names what Windows will not look at (ERROR_INVALID_NAME):
                // not taken for no folder
};
enum { BOX_AS_IT_WAS = -1 };

// What each reading means for both operations.
const struct {
    int synced;        // SyncSendToCheck's result
    int unseen;        // what the sync reports it could not see
    int boxAfterSync;  // BST_CHECKED, BST_UNCHECKED or BOX_AS_IT_WAS
    BOOL tickFails;    // ApplySendToShortcut can't carry out a ticked box
    BOOL clearFails;   // nor a clear one
} Readings[] = {
    { 1, 0, BST_CHECKED, FALSE, FALSE },                // FOLDER, with the shortcut
    { 0, 0, BOX_AS_IT_WAS, TRUE, FALSE },               // NO_FOLDER
    { 1, 0, BST_UNCHECKED, TRUE, FALSE },               // GONE: not made for a tick
    { 0, UNSEEN_SHORTCUT, BOX_AS_IT_WAS, TRUE, TRUE },  // REFUSED
};

struct FolderValueCase {
    const char *name;
    BOOL keyPresent;
    DWORD type;
    std::string data;
    FolderReading reading;
};

TEST_F(SendTo, ABadFolderValueLeavesEverythingAlone)
{
    // Only a value that names the folder is carried out; with any other the
    // shortcut there stays as it was.
    const std::string folder(SendToFolder);
    const FolderValueCase cases[] = {
        { "terminated REG_SZ", TRUE, REG_SZ, folder + '\0', FOLDER },
        { "REG_SZ stored without its terminator", TRUE, REG_SZ, folder, FOLDER },
        { "no shell-folders key", FALSE, REG_NONE, "", NO_FOLDER },
        { "value missing", TRUE, REG_NONE, "", NO_FOLDER },
        { "REG_EXPAND_SZ, which Windows never writes there: not read", TRUE, REG_EXPAND_SZ, folder + '\0', REFUSED },
        { "REG_BINARY", TRUE, REG_BINARY, folder + '\0', NO_FOLDER },
        { "empty string", TRUE, REG_SZ, std::string(1, '\0'), NO_FOLDER },
        { "zero bytes", TRUE, REG_SZ, "", NO_FOLDER },
        { "260 bytes, no terminator", TRUE, REG_SZ,
          folder + std::string(260 - folder.size(), 'x'), NO_FOLDER },
        { "longer than the buffer", TRUE, REG_SZ,
          folder + std::string(300, 'x') + '\0', NO_FOLDER },
        { "a folder never made or gone", TRUE, REG_SZ, InRoot("Gone\\SendTo") + '\0', GONE },
        { "a name Windows refuses", TRUE, REG_SZ, InRoot("Send|To") + '\0', REFUSED },
    };
    for (const FolderValueCase &c : cases) {
        const auto &expected = Readings[c.reading];
        // The folder the value names, and the one above it.
        const std::string named = c.data.c_str();
        const std::string above = named.substr(0, named.rfind('\\'));
        for (UINT box : { (UINT)BST_UNCHECKED, (UINT)BST_CHECKED }) {
            ResetMachine();
            RegDeleteKeyA(HKEY_CURRENT_USER, ShellFoldersKey);
            if (c.keyPresent)
                MakeRegKey(ShellFoldersKey);
            if (c.type != REG_NONE)
                SetSendToValue(c.type, c.data);
            WriteFileBytes(LinkPath().c_str(), "existing");
            BOOL namedThere = IsFolder(named.c_str()), aboveThere = IsFolder(above.c_str());

            SCOPED_TRACE(std::string(c.name) + (box ? ", ticked" : ", clear"));
            Tick(IDC_SENDTO, box);
            PassOutcome seen = {};
            EXPECT_EQ(expected.synced, SyncSendToCheck(dialog, IDC_SENDTO, SendToValueName, &seen));
            EXPECT_EQ(expected.unseen, seen.unseen) << "no folder is not an unseen one";
            UINT boxAfter = expected.boxAfterSync == BOX_AS_IT_WAS ? box
                                                                   : (UINT)expected.boxAfterSync;
            EXPECT_EQ(boxAfter, Box(IDC_SENDTO));

            Tick(IDC_SENDTO, box);
            PassOutcome outcome = {};
            int result = ApplySendToShortcut(dialog, IDC_SENDTO, SendToValueName, &outcome);
            EXPECT_EQ(box ? expected.tickFails : expected.clearFails, outcome.writeFailed);
            if (c.reading == FOLDER) {
                EXPECT_EQ(box ? 1 : 0, result);
                EXPECT_EQ(box != 0, PathFileExistsA(LinkPath().c_str()));
            } else {
                EXPECT_EQ(0, result);
                EXPECT_EQ("existing", ReadFileBytes(LinkPath().c_str())) << "touched nothing";
            }
            EXPECT_EQ(namedThere, IsFolder(named.c_str())) << "no folder made for the shortcut";
            EXPECT_EQ(aboveThere, IsFolder(above.c_str()));
        }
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
    // A folder too long for them is used through its 8.3 form where that
    // fits (Windows and Wine make one), and refused where it has none.
    const struct {
        BOOL longSendTo;
        size_t length;
        BOOL fits;
    } cases[] = {
        { TRUE, 246, TRUE }, { TRUE, 247, TRUE }, { TRUE, 248, FALSE },
        { FALSE, 246, TRUE }, { FALSE, 247, TRUE }, { FALSE, 248, FALSE },
    };
    for (const auto &c : cases) {
        ResetMachine();
        std::string folder = MakeFolderOfLength(c.length);
        char shortForm[MAX_PATH];
        DWORD shortLength = GetShortPathNameA((folder + "\\").c_str(), shortForm, MAX_PATH);
        ASSERT_TRUE(shortLength > 1 && shortLength < MAX_PATH) << folder;
        shortForm[shortLength - 1] = '\0';  // its backslash
        // Windows' answer, checked rather than echoed: shorter, and the very
        // folder (what is written through one name is read through the other).
        EXPECT_LT(strlen(shortForm), folder.size()) << shortForm;
        WriteFileBytes(JoinForTest(folder, "marker").c_str(), "this folder");
        EXPECT_EQ("this folder", ReadFileBytes(JoinForTest(shortForm, "marker").c_str())) << shortForm;
        BOOL created = c.fits || shortLength - 1 + 12 < MAX_PATH;
        const std::string used = c.fits ? folder : shortForm;
        std::string link = LinkPath();
        if (c.longSendTo) {
            SetSendToValue(REG_SZ, folder + '\0');
            link = used + "\\" + ExpectedShortcutName;
        } else {
            ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
            // A target past MAX_PATH is refused before the script is
            // looked for; where it fits, the script is there.
            if (created)
                WriteFileBytes((used + "\\LORVIQ3.WSF").c_str(), "");
        }
        Tick(IDC_SENDTO);
        PassOutcome outcome = {};
        int result = ApplySendToShortcut(dialog, IDC_SENDTO, SendToValueName, &outcome);
        SCOPED_TRACE((c.longSendTo ? "Send To folder of " : "current directory of ") +
                     std::to_string(c.length) + (created && !c.fits ? ", through " + used : ""));
        EXPECT_EQ(created ? 1 : 0, result);
        EXPECT_EQ(!created, outcome.writeFailed);
        LinkRead read = ReadShellLink(link.c_str());
        EXPECT_EQ(created, read.loaded);
        if (created && !c.longSendTo) {
            EXPECT_EQ(used + "\\LORVIQ3.WSF", read.target);
        }
    }
}

TEST_F(SendTo, ACurrentDirectoryThatIsNotAsciiIsTheTargetByItsShortForm)
{
    // The shortcut keeps its target in the code page's bytes: a name that
    // is not ASCII goes through its 8.3 form, which every code page reads;
    // a plain one stays as it is, 8.3 alias or not.
    if (!MachineUseCodePage(932))
        GTEST_SKIP() << "no code page 932 here";
    const struct {
        const char *name;
        BOOL ascii;
    } cases[] = {
        { "Plain Scripts", TRUE },
        { "\x95\x5C\x8E\xA6\x83\x5C\x83\x74\x83\x67", FALSE },  // 表示ソフト
    };
    for (const auto &c : cases) {
        ResetMachine();
        MachineUseCodePage(932);
        std::string folder = InRoot(c.name);
        MakeFolders(folder.c_str());
        WriteFileBytes((folder + "\\LORVIQ3.WSF").c_str(), "<job></job>\r\n");
        ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
        Tick(IDC_SENDTO);
        PassOutcome outcome = {};
        SCOPED_TRACE(Printable(folder));
        EXPECT_EQ(1, ApplySendToShortcut(dialog, IDC_SENDTO, SendToValueName, &outcome));
        std::string target = ReadShellLink(LinkPath().c_str()).target;
        if (c.ascii) {
            EXPECT_EQ(folder + "\\LORVIQ3.WSF", target);
            continue;
        }
        // Windows' 8.3 form, checked rather than echoed: ASCII, and the
        // folder itself (what is written through one is read through the other).
        BOOL ascii = TRUE;
        for (char ch : target)
            ascii = ascii && (BYTE)ch < 0x80;
        EXPECT_TRUE(ascii) << Printable(target);
        size_t cut = target.rfind('\\');
        ASSERT_NE(std::string::npos, cut);
        EXPECT_EQ("\\LORVIQ3.WSF", target.substr(cut));
        WriteFileBytes((folder + "\\marker").c_str(), "this folder");
        EXPECT_EQ("this folder", ReadFileBytes((target.substr(0, cut) + "\\marker").c_str()));
    }
}

}  // namespace
