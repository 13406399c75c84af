// path.js with the machine's facts set by the test, and its failures.
#include "tests/support/standin_tool_machine.h"

#include "tests/support/expected_texts.h"

namespace {

// The helpers work out paths on their own, from the tool folder and the machine's application-data
// folder. Script() reads path.js from disk again at each call, so a check sees what the last write
// left there.
class DataPathScriptStandinOnly : public StandinToolMachine {
protected:
    std::string ScriptPath() { return InTool("path.js"); }
    std::string Script() { return ReadFileBytes(ScriptPath().c_str()); }
    std::string DataFolder() { return JoinForTest(AppDataFolder, "lorviq"); }
};

TEST_F(DataPathScriptStandinOnly, WritesTheEscapedDataPathInOneLine)
{
    EXPECT_EQ(1, WriteDataPathScript(dialog, ToolFolder));
    EXPECT_EQ(Printable(StandinScriptLine), Printable(Script()));
}

TEST_F(DataPathScriptStandinOnly, KeepsATrailByteOfTheFolderName)
{
    // The second byte of the first character is 0x5C, the value of a backslash. Under 932 the pair
    // 83 5C is one character and its 5C must stay single; under 1252 it is two characters and the
    // 5C must be doubled.
    const std::string appData = "C:\\Users\\\x83\x5c\x83\x74\x83\x67";  // ソフト
    const struct {
        UINT codePage;
        std::string escapedFolder;
    } cases[] = {
        { 932, "C:\\\\Users\\\\\x83\x5c\x83\x74\x83\x67" },
        { 1252, "C:\\\\Users\\\\\x83\\\\\x83\x74\x83\x67" },
    };
    for (const auto &c : cases) {
        ResetMachine();
        StandinSetCodePage(c.codePage);
        MakeFolders(appData.c_str());
        StandinSetAppDataFolder(appData.c_str());
        EXPECT_EQ(1, WriteDataPathScript(dialog, ToolFolder));
        // The table's folder is already escaped, so only the separators that follow it are doubled
        // here.
        EXPECT_EQ(Printable("var datpath = \"" + c.escapedFolder +
                            "\\\\lorviq\\\\filter.dat\";\r\n"),
                  Printable(Script())) << "code page " << c.codePage;
    }
}

TEST_F(DataPathScriptStandinOnly, AnOldScriptStaysWhenNoNewOneCanBeWritten)
{
    const struct {
        const char *name;
        const char *failingCall;
        BOOL readOnly;
        // Shows how far the call got: the data folder is made after the folder lookup and the join
        // but before path.js is opened, so a read-only path.js still leaves the folder behind.
        BOOL folderMade;
        BOOL oldKept;
    } cases[] = {
        { "read-only path.js", NULL, TRUE, TRUE, TRUE },
        { "no application-data folder", "SHGetSpecialFolderPathA", FALSE, FALSE, TRUE },
        { "data folder join fails", "PathAppendA", FALSE, FALSE, TRUE },
        { "fopen fails", "fopen", FALSE, TRUE, TRUE },
        // Once opened, the old file is gone: the write is what failed.
        { "fprintf fails", "fprintf", FALSE, TRUE, FALSE },
        { "disk fills while writing", "WriteFile", FALSE, TRUE, FALSE },
        { "fclose fails", "fclose", FALSE, TRUE, FALSE },
    };
    for (const auto &c : cases) {
        ResetMachine();
        WriteFileBytes(ScriptPath().c_str(), OldScriptLine);
        if (c.readOnly)
            SetFileAttributesA(ScriptPath().c_str(), FILE_ATTRIBUTE_READONLY);
        if (c.failingCall != NULL)
            StandinFailCall(c.failingCall, 1, 0);
        EXPECT_EQ(0, WriteDataPathScript(dialog, ToolFolder)) << c.name;
        // The fault is lifted before the checks, so that looking at the folder and reading the
        // script back cannot run into it.
        StandinClearFaults();
        EXPECT_EQ(c.folderMade, PathFileExistsA(DataFolder().c_str())) << c.name;
        if (c.oldKept) {
            EXPECT_EQ(OldScriptLine, Script()) << c.name;
        }
        EXPECT_EQ(0u, MessageBoxesShown().size()) << c.name << ": no message of its own";
    }
}

TEST_F(DataPathScriptStandinOnly, PathsPastMaxPathWriteNoScript)
{
    // The data path adds "\lorviq\filter.dat" (18 bytes) to the application-
    // data folder, the script path adds "\path.js" (8) to the tool folder.
    const struct {
        BOOL longAppData;
        size_t length;
        BOOL written;
    } cases[] = {
        { TRUE, 240, TRUE }, { TRUE, 241, TRUE }, { TRUE, 242, FALSE },
        { FALSE, 250, TRUE }, { FALSE, 251, TRUE }, { FALSE, 252, FALSE },
    };
    for (const auto &c : cases) {
        ResetMachine();
        // On a volume without 8.3 names: no shorter form to fall back on.
        std::string folder = MakeFolderOfLength(c.length);
        StandinStripShortName(folder.c_str());
        std::string tool = ToolFolder;
        if (c.longAppData)
            StandinSetAppDataFolder(folder.c_str());
        else
            tool = folder;
        SCOPED_TRACE((c.longAppData ? "application data of " : "tool folder of ") +
                     std::to_string(c.length));
        EXPECT_EQ(c.written ? 1 : 0, WriteDataPathScript(dialog, tool.c_str()));
        BOOL exists = FALSE;
        std::string script = ReadFileBytes(JoinForTest(tool, "path.js").c_str(), &exists);
        EXPECT_EQ(c.written, exists);
        // Refused whole: no data folder is made for a path that cannot follow.
        if (c.longAppData) {
            EXPECT_EQ(c.written, IsFolder(JoinForTest(folder, "lorviq").c_str()));
        }
        if (c.written && c.longAppData) {
            // 19 bytes of line, the data path, and its three separators again.
            EXPECT_EQ(19u + (c.length + 18) + 3, script.size());
        }
    }
}

}  // namespace
