// What only the stand-in does: machine facts a test sets, and failure on
// demand with poisoned output.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "platform/standin/standin_control.h"
#include "tests/machine.h"

namespace {

class StandinOnly : public ::testing::Test {
protected:
    void SetUp() override { StandinReset(); }
    void TearDown() override { StandinCleanup(); }
};

TEST_F(StandinOnly, AModuleNameThatDoesNotFitIsCutAndTerminated)
{
    // Cut, terminated, and reported by a result equal to the buffer's size.
    char buffer[MAX_PATH];
    StandinSetModuleFileName("C:\\Program Files\\lq_setup.exe");
    EXPECT_EQ(29u, GetModuleFileNameA(NULL, buffer, MAX_PATH));
    EXPECT_EQ(10u, GetModuleFileNameA(NULL, buffer, 10));
    EXPECT_STREQ("C:\\Progra", buffer);
    EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());
}

TEST_F(StandinOnly, CodePage1252HasNoLeadBytes)
{
    const char so[] = "\x83\x5c";
    WCHAR wide[4];
    StandinSetCodePage(1252);
    EXPECT_FALSE(IsDBCSLeadByte(0x83));
    ASSERT_EQ(3, MultiByteToWideChar(CP_ACP, 0, so, -1, wide, 4));
    EXPECT_EQ(0x0192, wide[0]);
    EXPECT_EQ('\\', wide[1]);
}

TEST_F(StandinOnly, FaultsHitTheChosenCallAndPoisonItsOutput)
{
    MakeFolders("C:\\t");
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
