// path.js: escaping the data path and writing the one-line script.
#include "tests/support/tool_machine.h"

#include <string.h>

namespace {

// The machine alone: the escaping needs only its code page. The fixture
// bears the function's name, so the function is called as ::EscapeScriptPath.
class EscapeScriptPath : public ::testing::Test {
protected:
    void SetUp() override { MachineSetUp(); }
    void TearDown() override { MachineTearDown(); }
};

struct EscapeCase {
    const char *name;
    UINT codePage;
    std::string input;
    std::string expected;
};

TEST_F(EscapeScriptPath, DoublesEveryBackslashThatIsNotATrailByte)
{
    const std::string so = "\x83\x5c";  // ソ: lead byte, then 0x5C
    const EscapeCase cases[] = {
        { "plain path", 1252, "C:\\a\\b", "C:\\\\a\\\\b" },
        { "trail byte under 932 stays single", 932, "C:\\" + so + "\\x", "C:\\\\" + so + "\\\\x" },
        { "same bytes under 1252 are two characters", 1252, "C:\\" + so, "C:\\\\\x83\\\\" },
        { "a backslash after the trail byte", 932, so + "\\", so + "\\\\" },
        { "lead byte before the terminator", 932, "C:\\\x83", "C:\\\\\x83" },
        { "quotes are left alone", 1252, "a\"b", "a\"b" },
        { "empty", 932, "", "" },
    };
    for (const EscapeCase &c : cases) {
        if (!MachineUseCodePage(c.codePage))
            continue;
        char escaped[ESCAPED_PATH_SIZE];
        EXPECT_EQ(1, ::EscapeScriptPath(c.input.c_str(), escaped, sizeof(escaped))) << c.name;
        EXPECT_EQ(Printable(c.expected), Printable(escaped)) << c.name;
    }
}

TEST_F(EscapeScriptPath, TheLongestPathFitsAndNothingRunsOver)
{
    std::string slashes(MAX_PATH - 1, '\\');
    char escaped[ESCAPED_PATH_SIZE + 1];
    escaped[ESCAPED_PATH_SIZE] = 'G';
    EXPECT_EQ(1, ::EscapeScriptPath(slashes.c_str(), escaped, ESCAPED_PATH_SIZE));
    EXPECT_EQ(2u * (MAX_PATH - 1), strlen(escaped));
    EXPECT_EQ('G', escaped[ESCAPED_PATH_SIZE]);
    // One byte short of room: refused, not cut.
    EXPECT_EQ(0, ::EscapeScriptPath(slashes.c_str(), escaped, 2 * (MAX_PATH - 1)));
    EXPECT_STREQ("", escaped);
}

class DataPathScript : public ToolMachine {
protected:
    std::string ScriptPath() { return InTool("path.js"); }
};

TEST_F(DataPathScript, WritesTheDataPathAsOneLineOfScript)
{
    // For a folder name without double-byte characters the escaping is
    // plain: every backslash doubled.
    std::string dataPath = JoinForTest(AppDataFolder, "lorviq\\filter.dat");
    std::string escaped;
    for (char c : dataPath)
        escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    std::string line = "var datpath = \"" + escaped + "\";\r\n";

    EXPECT_EQ(1, WriteDataPathScript(dialog, ToolFolder));
    EXPECT_EQ(Printable(line), Printable(ReadFileBytes(ScriptPath().c_str())));
    std::string dataFolder = JoinForTest(AppDataFolder, "lorviq");
    EXPECT_NE(0u, GetFileAttributesA(dataFolder.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES,
              GetFileAttributesA(JoinForTest(dataFolder, "filter.dat").c_str()));

    // Again, with the folder there and the old file in place: the same bytes.
    EXPECT_EQ(1, WriteDataPathScript(dialog, ToolFolder));
    EXPECT_EQ(Printable(line), Printable(ReadFileBytes(ScriptPath().c_str())));
}

TEST_F(DataPathScript, AFileWhereTheDataFolderBelongsIsNoFolder)
{
    // CreateDirectoryA says ERROR_ALREADY_EXISTS for a file too. The file is
    // left as it is; the script is written, but not all went well.
    std::string dataFolder = JoinForTest(AppDataFolder, "lorviq");
    RemoveDirectoryA(dataFolder.c_str());  // an earlier test's, on Windows
    WriteFileBytes(dataFolder.c_str(), "someone's file");

    EXPECT_EQ(0, WriteDataPathScript(dialog, ToolFolder));
    DWORD attributes = GetFileAttributesA(dataFolder.c_str());
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, attributes);
    EXPECT_EQ(0u, attributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ("someone's file", ReadFileBytes(dataFolder.c_str()));
    EXPECT_TRUE(PathFileExistsA(ScriptPath().c_str()));
    DeleteFileA(dataFolder.c_str());
}

}  // namespace
