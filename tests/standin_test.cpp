// The Windows behaviours the core relies on, as the stand-in gives them.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "platform/standin/standin_control.h"
#include "tests/machine.h"

namespace {

class StandinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StandinReset();
        MakeFolders("C:\\t");
    }
    void TearDown() override { StandinCleanup(); }
};

struct AppendCase {
    UINT codePage;
    const char *path;
    const char *more;
    BOOL result;
    const char *expected;
};

TEST_F(StandinTest, PathAppendPutsOneBackslashBetween)
{
    const std::string longest(255, 'a');
    const AppendCase cases[] = {
        { 1252, "C:\\dir", "file", TRUE, "C:\\dir\\file" },
        { 1252, "C:\\dir\\", "file", TRUE, "C:\\dir\\file" },
        { 1252, "C:\\", "file", TRUE, "C:\\file" },
        { 1252, "C:\\dir", "\\file", TRUE, "C:\\dir\\file" },
        // 表 ends in 0x5C; under 932 that is a trail byte, not a separator.
        { 932, "C:\\\x95\x5c", "x", TRUE, "C:\\\x95\x5c\\x" },
        { 1252, "C:\\\x95\x5c", "x", TRUE, "C:\\\x95\x5cx" },
        { 1252, longest.c_str(), "abc", TRUE, NULL },   // 259 bytes: fits
        { 1252, longest.c_str(), "abcd", FALSE, NULL },  // 260: does not
    };
    for (const AppendCase &c : cases) {
        StandinSetCodePage(c.codePage);
        char path[MAX_PATH];
        strcpy(path, c.path);
        EXPECT_EQ(c.result, PathAppendA(path, c.more)) << c.path << " + " << c.more;
        if (c.expected != NULL)
            EXPECT_EQ(Printable(c.expected), Printable(path)) << c.path << " + " << c.more;
        else if (c.result)
            EXPECT_EQ(259u, strlen(path));
        else
            EXPECT_STREQ(c.path, path) << "a refused join leaves the path alone";
    }
}

TEST_F(StandinTest, PathRemoveFileSpecKeepsTheRoot)
{
    const struct {
        const char *path;
        BOOL result;
        const char *expected;
    } cases[] = {
        { "C:\\dir\\lq_setup.exe", TRUE, "C:\\dir" },
        { "C:\\lq_setup.exe", TRUE, "C:\\" },
        { "C:\\dir\\", TRUE, "C:\\dir" },
        { "C:\\", FALSE, "C:\\" },
    };
    for (const auto &c : cases) {
        char path[MAX_PATH];
        strcpy(path, c.path);
        EXPECT_EQ(c.result, PathRemoveFileSpecA(path)) << c.path;
        EXPECT_STREQ(c.expected, path) << c.path;
    }
}

TEST_F(StandinTest, RegistryKeysAndValuesKeepWhatWasWritten)
{
    HKEY key;
    DWORD disposition = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Test\\Entry", 0,
                                             NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                             NULL, &key, &disposition));
    EXPECT_EQ((DWORD)REG_CREATED_NEW_KEY, disposition);
    // A REG_SZ stored without its terminator stays without it.
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueExA(key, NULL, 0, REG_SZ, (const BYTE *)"abc", 3));
    BYTE one = 0x7F;
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "contexts", 0, REG_BINARY, &one, 1));
    RegCloseKey(key);

    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\test\\ENTRY", 0,
                                             NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                             NULL, &key, &disposition));
    EXPECT_EQ((DWORD)REG_OPENED_EXISTING_KEY, disposition) << "names ignore case";
    RegCloseKey(key);

    RegRead byNull = ReadRegValue("Software\\Test\\Entry", NULL);
    RegRead byEmpty = ReadRegValue("Software\\Test\\Entry", "");
    EXPECT_TRUE(byNull.exists);
    EXPECT_EQ((DWORD)REG_SZ, byNull.type);
    EXPECT_EQ("abc", byNull.data);
    EXPECT_EQ(byNull.data, byEmpty.data) << "null and empty name are the default value";
    RegRead contexts = ReadRegValue("Software\\Test\\Entry", "CONTEXTS");
    EXPECT_EQ((DWORD)REG_BINARY, contexts.type);
    EXPECT_EQ(std::string(1, '\x7F'), contexts.data);
}

TEST_F(StandinTest, RegistryRefusesWhatWindowsRefuses)
{
    MakeRegKey("Software\\Test\\Parent\\Child");
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Test\\Parent"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Test\\None"));
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Test\\Parent\\Child"));
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Test\\Parent"));
    EXPECT_FALSE(RegKeyExists("Software\\Test\\Parent"));

    WriteRegValue("Software\\Test", "long", REG_SZ, std::string("0123456789", 11));
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Test", 0,
                                           KEY_QUERY_VALUE, &key));
    BYTE one = 1;
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegSetValueExA(key, "x", 0, REG_BINARY, &one, 1))
        << "a read-only handle";
    char small[4];
    DWORD size = sizeof(small);
    EXPECT_EQ(ERROR_MORE_DATA, RegQueryValueExA(key, "long", NULL, NULL, (LPBYTE)small, &size));
    EXPECT_EQ(11u, size) << "the size needed";
    RegCloseKey(key);
    EXPECT_EQ(0, StandinOpenKeyCount());
}

TEST_F(StandinTest, FilesFailAsWindowsFiles)
{
    EXPECT_FALSE(CreateDirectoryA("C:\\t", NULL));
    EXPECT_EQ(ERROR_ALREADY_EXISTS, GetLastError());
    EXPECT_FALSE(CreateDirectoryA("C:\\missing\\x", NULL));
    EXPECT_EQ(ERROR_PATH_NOT_FOUND, GetLastError());
    EXPECT_FALSE(DeleteFileA("C:\\t\\none.txt"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());

    WriteFileBytes("C:\\t\\kept.txt", "old");
    ASSERT_TRUE(SetFileAttributesA("C:\\t\\kept.txt", FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(DeleteFileA("C:\\t\\kept.txt"));
    EXPECT_EQ(NULL, fopen("C:\\t\\kept.txt", "w"));
    EXPECT_EQ("old", ReadFileBytes("C:\\t\\kept.txt"));

    EXPECT_TRUE(PathFileExistsA("C:\\t"));
    EXPECT_TRUE(PathFileExistsA("c:\\T\\KEPT.TXT")) << "names ignore case";
    EXPECT_FALSE(PathFileExistsA("C:\\t\\none.txt"));
}

TEST_F(StandinTest, TextModeWritesCarriageReturns)
{
    FILE *file = fopen("C:\\t\\line.txt", "w");
    ASSERT_NE((FILE *)NULL, file);
    EXPECT_EQ(4, fprintf(file, "a\nb\n"));
    EXPECT_EQ(0, fclose(file));
    EXPECT_EQ("a\r\nb\r\n", ReadFileBytes("C:\\t\\line.txt"));
}

TEST_F(StandinTest, BuffersTooShortGiveTheSizeNeeded)
{
    MakeFolders("C:\\Program Files\\Viewer Tool");
    StandinSetShortName("C:\\Program Files", "PROGRA~1");
    StandinSetShortName("C:\\Program Files\\Viewer Tool", "VIEWER~1");
    char buffer[MAX_PATH];
    EXPECT_EQ(20u, GetShortPathNameA("C:\\Program Files\\Viewer Tool", buffer, MAX_PATH));
    EXPECT_STREQ("C:\\PROGRA~1\\VIEWER~1", buffer);
    EXPECT_TRUE(PathFileExistsA("C:\\PROGRA~1\\VIEWER~1")) << "an alias reaches its file";
    EXPECT_EQ(21u, GetShortPathNameA("C:\\Program Files\\Viewer Tool", buffer, 20));
    EXPECT_EQ(0u, GetShortPathNameA("C:\\Program Files\\None", buffer, MAX_PATH));

    ASSERT_TRUE(SetCurrentDirectoryA("C:\\Program Files\\"));
    EXPECT_EQ(16u, GetCurrentDirectoryA(MAX_PATH, buffer));
    EXPECT_STREQ("C:\\Program Files", buffer);
    EXPECT_EQ(17u, GetCurrentDirectoryA(16, buffer));

    // A module name that does not fit is cut, terminated, and reported by
    // a result equal to the buffer's size.
    StandinSetModuleFileName("C:\\Program Files\\lq_setup.exe");
    EXPECT_EQ(10u, GetModuleFileNameA(NULL, buffer, 10));
    EXPECT_STREQ("C:\\Progra", buffer);
    EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());
}

TEST_F(StandinTest, CodePageDecidesLeadBytes)
{
    const char so[] = "\x83\x5c";  // ソ
    WCHAR wide[4];
    StandinSetCodePage(932);
    EXPECT_TRUE(IsDBCSLeadByte(0x83));
    EXPECT_FALSE(IsDBCSLeadByte(0x5C));
    ASSERT_EQ(2, MultiByteToWideChar(CP_ACP, 0, so, -1, wide, 4));
    EXPECT_EQ(0x30BD, wide[0]);
    StandinSetCodePage(1252);
    EXPECT_FALSE(IsDBCSLeadByte(0x83));
    ASSERT_EQ(3, MultiByteToWideChar(CP_ACP, 0, so, -1, wide, 4));
    EXPECT_EQ(0x0192, wide[0]);
    EXPECT_EQ('\\', wide[1]);
    EXPECT_EQ(0, MultiByteToWideChar(CP_ACP, 0, so, -1, wide, 2));
    EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());
}

TEST_F(StandinTest, FaultsHitTheChosenCallAndPoisonItsOutput)
{
    StandinSetAppDataFolder("C:\\t");
    StandinFailCall("SHGetSpecialFolderPathA", 2, 0);
    char path[MAX_PATH];
    EXPECT_TRUE(SHGetSpecialFolderPathA(NULL, path, CSIDL_APPDATA, FALSE));
    EXPECT_FALSE(SHGetSpecialFolderPathA(NULL, path, CSIDL_APPDATA, FALSE));
    EXPECT_EQ((char)STANDIN_POISON, path[0]);
    EXPECT_EQ((char)STANDIN_POISON, path[MAX_PATH - 1]);
    EXPECT_TRUE(SHGetSpecialFolderPathA(NULL, path, CSIDL_APPDATA, FALSE));
    EXPECT_EQ(1, StandinFaultsHit());

    StandinClearCallLog();
    StandinFailCallAt(1);
    HKEY key;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(HKEY_CURRENT_USER, "x", 0, KEY_READ, &key));
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKeyA(HKEY_CURRENT_USER, "x"))
        << "the second call fails the way Windows fails it";
    ASSERT_EQ(2, StandinCallCount());
    EXPECT_STREQ("RegOpenKeyExA", StandinCallName(0));
    EXPECT_STREQ("RegDeleteKeyA", StandinCallName(1));
}

}  // namespace
