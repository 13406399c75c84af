// What only the stand-in does: machine facts a test sets, and failure on
// demand with poisoned output.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "tests/standin/standin_control.h"
#include "tests/support/machine.h"

namespace {

// Gives each test a machine of its own, with an empty record and code page 1252, so positions
// count from 0 and no fault is carried over.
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
    // 29 is 16 for the folder, 1 for the backslash and 12 for the file name; a result that fits
    // does not count the terminator.
    EXPECT_EQ(29u, GetModuleFileNameA(NULL, buffer, MAX_PATH));
    // Ten bytes hold nine characters and the terminator. The result is 10 and not 9, which is how
    // a caller tells a cut name from one that fits.
    EXPECT_EQ(10u, GetModuleFileNameA(NULL, buffer, 10));
    EXPECT_STREQ("C:\\Progra", buffer);
    EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());
}

TEST_F(StandinOnly, CodePage1252HasNoLeadBytes)
{
    // In code page 932 these two bytes are one character whose second byte equals a backslash. In
    // 1252 they are two characters, U+0192 and a real backslash.
    const char so[] = "\x83\x5c";
    WCHAR wide[4];
    StandinSetCodePage(1252);
    EXPECT_FALSE(IsDBCSLeadByte(0x83));
    // 3 is the two characters and the terminator, which counts because the length was given as -1.
    ASSERT_EQ(3, MultiByteToWideChar(CP_ACP, 0, so, -1, wide, 4));
    EXPECT_EQ(0x0192, wide[0]);
    EXPECT_EQ('\\', wide[1]);
}

TEST_F(StandinOnly, FaultsHitTheChosenCallAndPoisonItsOutput)
{
    MakeFolders("C:\\t");
    StandinSetAppDataFolder("C:\\t");
    // Counting starts here, so of the three calls below the first passes, the second fails and the
    // third passes again.
    StandinFailCall("SHGetSpecialFolderPathA", 2, 0);
    char path[MAX_PATH];
    EXPECT_TRUE(SHGetSpecialFolderPathA(NULL, path, CSIDL_APPDATA, FALSE));
    EXPECT_FALSE(SHGetSpecialFolderPathA(NULL, path, CSIDL_APPDATA, FALSE));
    // The cast is needed where char is signed: 0xBD stored in a char reads back as a negative
    // number and would not equal the plain constant.
    EXPECT_EQ((char)STANDIN_POISON, path[0]);
    // The last byte shows that the whole buffer was filled, not just its start.
    EXPECT_EQ((char)STANDIN_POISON, path[MAX_PATH - 1]);
    EXPECT_TRUE(SHGetSpecialFolderPathA(NULL, path, CSIDL_APPDATA, FALSE));
    EXPECT_EQ(1, StandinFaultsHit());

    // Emptying the record makes the next call position 0, so the fault at position 1 falls on
    // RegDeleteKeyA.
    StandinClearAsked();
    StandinFailCallAt(1);
    HKEY key;
    // This call fails because no key "x" exists, not through a fault, and so its record must read
    // failed as FALSE.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(HKEY_CURRENT_USER, "x", 0, KEY_READ, &key));
    // Deleting a missing key would fail anyway, but with ERROR_FILE_NOT_FOUND; the different code
    // proves that the fault made this failure.
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKeyA(HKEY_CURRENT_USER, "x"))
        << "the second call fails the way Windows fails it";
    ASSERT_EQ(2, StandinAskedCount());
    EXPECT_EQ("RegOpenKeyExA", StandinAskedAt(0)->name);
    EXPECT_EQ("RegDeleteKeyA", StandinAskedAt(1)->name);
    EXPECT_FALSE(StandinAskedAt(0)->failed);
    EXPECT_TRUE(StandinAskedAt(1)->failed) << "the record tells which call failed";
}

TEST_F(StandinOnly, TheRegistryKeepsExactlyWhatItIsGiven)
{
    // No terminator is added on the way in, though the reader adds one.
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "k", 0, NULL,
                                             REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                             NULL, &key, NULL));
    // Drops the key's creation from the record, so that the first RegSetValueExA is at position 0.
    StandinClearAsked();
    // A size of 2 leaves the terminator out, while the 3 given for "z" below includes it; both
    // must be stored as given.
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueExA(key, NULL, 0, REG_SZ, (const BYTE *)"ab", 2));
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "z", 0, REG_SZ, (const BYTE *)"ab", 3));
    RegCloseKey(key);
    DWORD type = 0;
    std::string data;
    ASSERT_TRUE(StandinStoredValue("k", NULL, &type, &data));
    EXPECT_EQ((DWORD)REG_SZ, type);
    EXPECT_EQ(std::string("ab"), data);
    // Key and value were made as "k" and "z": registry names are found whatever their case.
    ASSERT_TRUE(StandinStoredValue("K", "Z", &type, &data));
    // The explicit length keeps the terminator in the string; std::string("ab", 3) has three
    // bytes, where std::string("ab") has two.
    EXPECT_EQ(std::string("ab", 3), data);
    EXPECT_FALSE(StandinStoredValue("k", "y", &type, &data));

    // And what each call was asked is on record, under its own names.
    ASSERT_EQ(3, StandinAskedCount());
    // These references lead into the record and hold only because no further call is recorded
    // before the last check. Reading stored values added none: the count of 3 is the two writes
    // and the close.
    const StandinCall &setDefault = *StandinAskedAt(0), &setZ = *StandinAskedAt(1);
    EXPECT_EQ("RegSetValueExA", setDefault.name);
    EXPECT_EQ("k", setDefault.hKey);
    EXPECT_EQ("", setDefault.lpValueName);
    EXPECT_EQ((DWORD)REG_SZ, setDefault.dwType);
    EXPECT_EQ(2u, setDefault.cbData);
    EXPECT_EQ("z", setZ.lpValueName);
    EXPECT_EQ(std::string("ab", 3), setZ.lpData);
    EXPECT_EQ("RegCloseKey", StandinAskedAt(2)->name);
    // The key's path is taken before the handle is closed; a handle no longer open would read "(no
    // key)".
    EXPECT_EQ("k", StandinAskedAt(2)->hKey);
}

TEST_F(StandinOnly, EveryCallRecordsTheErrorModeItRanUnder)
{
    // SetErrorMode returns the mode it replaces: 0 after the reset here, and the mode set here
    // when it is called again below.
    EXPECT_EQ(0u, SetErrorMode(SEM_FAILCRITICALERRORS));
    // The file does not exist and the result does not matter; the call is made only to be recorded
    // under the mode just set.
    GetFileAttributesA("C:\\x");
    EXPECT_EQ((UINT)SEM_FAILCRITICALERRORS, SetErrorMode(0));
    DeleteFileA("C:\\x");
    ASSERT_EQ(4, StandinAskedCount());
    EXPECT_EQ("SetErrorMode", StandinAskedAt(0)->name);
    EXPECT_EQ((UINT)SEM_FAILCRITICALERRORS, StandinAskedAt(0)->uMode);
    EXPECT_EQ("C:\\x", StandinAskedAt(1)->lpFileName);
    EXPECT_EQ((UINT)SEM_FAILCRITICALERRORS, StandinAskedAt(1)->errorMode);
    // Position 3 is DeleteFileA, made after the mode went back to 0. Positions 0 and 2 are the two
    // SetErrorMode calls.
    EXPECT_EQ(0u, StandinAskedAt(3)->errorMode);
}

// How each kind of call in the table can be made to fail: by name or by
// position, by name only (the dialog's controls), or not at all.
TEST_F(StandinOnly, ACallFailsOnlyAsItsKindAllows)
{
    const struct {
        const char *name;
        StandinFailing failing;
        BOOL byName;      // a fault by name makes it fail
        BOOL byPosition;  // a fault by position makes it fail
    } cases[] = {
        { "GetFileAttributesA", STANDIN_FAILS, TRUE, TRUE },
        { "EnableWindow", STANDIN_FAILS_BY_NAME, TRUE, FALSE },
        { "SetErrorMode", STANDIN_NEVER_FAILS, FALSE, FALSE },
        { "IsDBCSLeadByte", STANDIN_NEVER_FAILS, FALSE, FALSE },
        // The check of every folder's name stands on it.
        { "WideCharToMultiByte", STANDIN_FAILS, TRUE, TRUE },
    };
    for (const auto &c : cases) {
        for (BOOL byName : { TRUE, FALSE }) {
            // Each round needs a new machine, or the fault and the hit count of the round before
            // would still be there.
            StandinReset();
            MakeFolders("C:\\x");
            // The button's handle is fetched before the record is emptied and the fault is set;
            // otherwise GetDlgItem would take position 0 in place of the call under test. A dialog
            // lives only until the next reset, so each round makes its own.
            HWND ok = GetDlgItem(StandinCreateDialog(), IDOK);
            StandinClearAsked();
            if (byName)
                StandinFailCall(c.name, 1, 0);
            else
                StandinFailCallAt(0);
            // Each branch reads failure from what the call leaves behind. EnableWindow returns
            // FALSE for a button that was enabled even when it works, so only the button still
            // being enabled shows the failure. SetErrorMode has no failure result either, so the
            // mode staying 0 would show it.
            BOOL failed;
            if (strcmp(c.name, "GetFileAttributesA") == 0)
                failed = GetFileAttributesA("C:\\x") == INVALID_FILE_ATTRIBUTES;
            else if (strcmp(c.name, "EnableWindow") == 0)
                failed = EnableWindow(ok, FALSE) == FALSE && IsWindowEnabled(ok);
            else if (strcmp(c.name, "SetErrorMode") == 0)
                failed = (SetErrorMode(SEM_FAILCRITICALERRORS), StandinErrorMode() == 0);
            else if (strcmp(c.name, "WideCharToMultiByte") == 0) {
                char out[8];
                // "x" and its terminator need two bytes, so the buffer is large enough and 0 can
                // only come from the fault.
                failed = WideCharToMultiByte(CP_ACP, 0, u"x", -1, out, sizeof(out), NULL, NULL) == 0;
            } else
                failed = (StandinSetCodePage(932), !IsDBCSLeadByte(0x83));
            SCOPED_TRACE(std::string(c.name) + (byName ? " by name" : " by position"));
            BOOL expected = byName ? c.byName : c.byPosition;
            EXPECT_EQ(expected, failed);
            // A fault on a call whose kind does not allow it must not be counted as a hit.
            EXPECT_EQ(expected ? 1 : 0, StandinFaultsHit());
            // An ASSERT, because the lines below read through the entry at position 0, which is
            // NULL when nothing was recorded.
            ASSERT_LE(1, StandinAskedCount());
            EXPECT_EQ(c.name, StandinAskedAt(0)->name) << "the call at position 0";
            EXPECT_EQ(c.failing, StandinAskedAt(0)->failing);
            EXPECT_EQ(expected, StandinAskedAt(0)->failed);
        }
    }
}

TEST_F(StandinOnly, DotsInAPathAreResolvedWhereAFileIsReached)
{
    MakeFolders("C:\\a\\b");
    MakeFolders("C:\\Long Name");
    StandinSetShortName("C:\\Long Name", "LONGNA~1");
    EXPECT_TRUE(PathFileExistsA("C:\\a\\.\\..\\a\\b"));
    EXPECT_TRUE(PathFileExistsA("C:\\..\\a")) << "\"..\" at the root stays there";
    char shortPath[MAX_PATH];
    // The ".." takes "Long Name" away before any alias is looked up, leaving "C:\a", four
    // characters.
    EXPECT_EQ(4u, GetShortPathNameA("C:\\Long Name\\..\\a", shortPath, MAX_PATH));
    EXPECT_STREQ("C:\\a", shortPath);
    // Here the long name is what remains: 3 characters for the drive and 8 for "LONGNA~1" make 11.
    EXPECT_EQ(11u, GetShortPathNameA("C:\\a\\..\\Long Name", shortPath, MAX_PATH));
    EXPECT_STREQ("C:\\LONGNA~1", shortPath);
    // The path helpers join text; they resolve nothing.
    char joined[MAX_PATH] = "C:\\a";
    ASSERT_TRUE(PathAppendA(joined, "..\\b"));
    EXPECT_STREQ("C:\\a\\..\\b", joined);
}

TEST_F(StandinOnly, NamesWindowsRefusesCannotBeLookedAt)
{
    // Each path holds a character that Windows reserves in names. In "C:\a:b" it is the second
    // colon, as the first belongs to the drive.
    const char *const paths[] = { "C:\\a|b", "C:\\a<b", "C:\\a?", "C:\\a*", "C:\\a:b", "C:\\\"a\"" };
    for (const char *path : paths) {
        // Clears the code left by the path before, so the ERROR_INVALID_NAME checked after
        // GetFileAttributesA was set by that call.
        SetLastError(0);
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path)) << path;
        EXPECT_EQ((DWORD)ERROR_INVALID_NAME, GetLastError()) << path;
        EXPECT_FALSE(DeleteFileA(path)) << path;
        EXPECT_EQ((DWORD)ERROR_INVALID_NAME, GetLastError()) << path;
        EXPECT_FALSE(CreateDirectoryA(path, NULL)) << path;
        EXPECT_FALSE(PathFileExistsA(path)) << path;
    }
    // The same call accepts a plain name, so the refusals above come from the characters and not
    // from the folder they are in.
    EXPECT_TRUE(CreateDirectoryA("C:\\ok", NULL));
}

// A folder set in UTF-16 reads, through each ANSI call, as Windows converts
// it: with the best fit a test set, else the default character; the W call
// gives it as it was set.
TEST_F(StandinOnly, TheAnsiReadersOfAFolderSetInUtf16GiveItsBestFit)
{
    enum Reader { MODULE, CURRENT_DIRECTORY, APP_DATA, REGISTRY };
    const struct {
        const char *name;
        const WCHAR *wide;
        // The yen case changes the path's meaning: one folder "x¥y" reads in ANSI as a folder "y"
        // inside "x". In the last case each of the two characters without a best fit gives one
        // '?'.
        const char *ansi;
    } names[] = {
        { "a best fit", u"C:\\Jos\u00E9", "C:\\Jose" },
        { "a yen sign's best fit, a backslash", u"C:\\x\u00A5y", "C:\\x\\y" },
        { "no best fit", u"C:\\\uD55C\uAE00", "C:\\??" },
    };
    for (Reader reader : { MODULE, CURRENT_DIRECTORY, APP_DATA, REGISTRY }) {
        for (const auto &n : names) {
            StandinReset();
            StandinSetCodePage(932);
            // The best fits have to be in place before the switch below sets a fact, since the
            // UTF-16 setters convert at once.
            StandinSetBestFit(u'\u00E9', "e");
            StandinSetBestFit(u'\u00A5', "\\");
            // The reader shows up as its number in the enum, from 0 for MODULE to 3 for REGISTRY.
            SCOPED_TRACE(std::string(n.name) + ", reader " + std::to_string(reader));
            char ansi[MAX_PATH] = "";
            WCHAR wide[MAX_PATH] = { 0 };
            switch (reader) {
            case MODULE:
                StandinSetModuleFileNameW(n.wide);
                EXPECT_NE(0u, GetModuleFileNameA(NULL, ansi, MAX_PATH));
                EXPECT_NE(0u, GetModuleFileNameW(NULL, wide, MAX_PATH));
                break;
            case CURRENT_DIRECTORY:
                StandinSetCurrentDirectoryW(n.wide);
                EXPECT_NE(0u, GetCurrentDirectoryA(MAX_PATH, ansi));
                EXPECT_NE(0u, GetCurrentDirectoryW(MAX_PATH, wide));
                break;
            case APP_DATA:
                StandinSetAppDataFolderW(n.wide);
                EXPECT_TRUE(SHGetSpecialFolderPathA(NULL, ansi, CSIDL_APPDATA, FALSE));
                EXPECT_TRUE(SHGetSpecialFolderPathW(NULL, wide, CSIDL_APPDATA, FALSE));
                break;
            case REGISTRY: {
                HKEY key;
                ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "k", 0, NULL,
                                                         REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                                         NULL, &key, NULL));
                std::u16string value = n.wide;
                // The size is in bytes and includes the terminator: "C:\José" has 7 units, so (7 +
                // 1) * 2 = 16.
                ASSERT_EQ(ERROR_SUCCESS,
                          RegSetValueExW(key, u"v", 0, REG_SZ, (const BYTE *)value.c_str(),
                                         (DWORD)((value.size() + 1) * sizeof(WCHAR))));
                DWORD size = sizeof(ansi);
                EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "v", NULL, NULL, (LPBYTE)ansi, &size));
                // The A call has written the length of its answer into size, so it must be set
                // again to the room in the wide buffer.
                size = sizeof(wide);
                EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, u"v", NULL, NULL, (LPBYTE)wide, &size));
                RegCloseKey(key);
                break;
            }
            }
            EXPECT_STREQ(n.ansi, ansi);
            EXPECT_EQ(std::u16string(n.wide), std::u16string(wide));
        }
    }
}

// Windows' path rules drop a final space or dot from a name unless a
// backslash follows; GetLongPathNameW leads an 8.3 form back.
TEST_F(StandinOnly, AFinalSpaceIsDroppedUnlessABackslashFollows)
{
    StandinSetCodePage(932);
    MakeFolders("C:\\t\\sp");
    // Two siblings now differ only in the final space, so a path that loses its space leads to the
    // other folder instead of failing.
    StandinMakeFolderW("C:\\t", u"sp ", "SP~1");
    // The space is followed by a backslash and therefore kept: the file goes into "sp ", and "sp"
    // stays empty.
    WriteFileBytes("C:\\t\\sp \\x.txt", "x");
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("C:\\t\\sp\\x.txt")) << "not the sibling's";
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("C:\\t\\sp \\x.txt"));
    // The two dots end the path and are dropped, which leaves x.txt.
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("C:\\t\\sp \\x.txt.."));
    // In "sp " and "sp. ." the ending goes character by character until "sp" is left, which is its
    // own short form. With a backslash after it the space stays, so the path means the other
    // folder and its short form is SP~1. "C:\t\.." climbs to the root.
    const struct {
        const WCHAR *path;
        const WCHAR *shortForm;
        const WCHAR *longForm;
    } cases[] = {
        { u"C:\\t\\sp ", u"C:\\t\\sp", u"C:\\t\\sp" },
        { u"C:\\t\\sp \\", u"C:\\t\\SP~1\\", u"C:\\t\\sp \\" },
        { u"C:\\t\\SP~1\\x.txt", u"C:\\t\\SP~1\\x.txt", u"C:\\t\\sp \\x.txt" },
        { u"C:\\t\\sp. .", u"C:\\t\\sp", u"C:\\t\\sp" },
        { u"C:\\t\\..", u"C:\\", u"C:\\" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(&c - cases);
        WCHAR out[MAX_PATH];
        // An ASSERT, so that out is not compared when the call has written nothing to it.
        ASSERT_NE(0u, GetShortPathNameW(c.path, out, MAX_PATH));
        EXPECT_EQ(std::u16string(c.shortForm), std::u16string(out));
        ASSERT_NE(0u, GetLongPathNameW(c.path, out, MAX_PATH));
        EXPECT_EQ(std::u16string(c.longForm), std::u16string(out));
    }
}

TEST_F(StandinOnly, EveryNameThatIsNoShortNameGetsAnAliasAsWindowsMakesIt)
{
    // Made through the ANSI calls or the C runtime: each long name gets
    // its alias, numbered in its folder; a name that is an 8.3 name already
    // is its own; one stripped of it has none.
    StandinSetCodePage(932);
    // The order matters: both names shorten to PROGRA, so the folder made first gets ~1 and the
    // second ~2.
    ASSERT_TRUE(CreateDirectoryA("C:\\Program Files", NULL));
    ASSERT_TRUE(CreateDirectoryA("C:\\Program Data", NULL));
    ASSERT_TRUE(CreateDirectoryA("C:\\DATA", NULL));
    // The part after the last dot is the extension, D. From the rest the space and the other dot
    // go and the plus becomes an underscore, giving X_YZHTML, whose first six characters make
    // X_YZHT~1.D.
    ASSERT_TRUE(CreateDirectoryA("C:\\x+y z.html.d", NULL));
    // The second byte of the first character has the value of a backslash, so the name stays whole
    // only if lead bytes are heeded. Its three characters turn into three underscores in the
    // alias.
    ASSERT_TRUE(CreateDirectoryA("C:\\\x83\x5C\x83\x74\x83\x67", NULL));  // ソフト
    // Numbers start again in each folder, so this file gets ~1. It is asked for below through
    // "C:\data", and that spelling comes back as typed.
    WriteFileBytes("C:\\DATA\\read me.txt", "");
    StandinMakeFolderW("C:\\", u"Jos\u00E9 folder", NULL);
    ASSERT_TRUE(CreateDirectoryA("C:\\Stripped Folder", NULL));
    StandinStripShortName("C:\\Stripped Folder");
    const struct {
        const char *longPath;
        const char *shortPath;
    } cases[] = {
        { "C:\\Program Files\\", "C:\\PROGRA~1\\" },
        { "C:\\Program Data\\", "C:\\PROGRA~2\\" },
        { "C:\\DATA\\", "C:\\DATA\\" },
        { "C:\\data\\read me.txt", "C:\\data\\README~1.TXT" },
        { "C:\\x+y z.html.d\\", "C:\\X_YZHT~1.D\\" },
        { "C:\\\x83\x5C\x83\x74\x83\x67\\", "C:\\___~1\\" },
        { "C:\\Stripped Folder\\", "C:\\Stripped Folder\\" },
    };
    for (const auto &c : cases) {
        char got[MAX_PATH];
        DWORD length = GetShortPathNameA(c.longPath, got, MAX_PATH);
        // got is read only when the call filled it; on failure or a result too long for the
        // buffer, the empty text stands in and the comparison fails.
        EXPECT_EQ(Printable(c.shortPath), Printable(length > 0 && length < MAX_PATH ? got : ""));
        // The alias leads back: the same entry through either name.
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(c.shortPath)) << c.shortPath;
    }
    // The same in UTF-16; a UTF-16 folder made without an alias has none.
    WCHAR wideShort[MAX_PATH];
    // 3 for the drive, 8 for "PROGRA~2" and 1 for the final backslash.
    EXPECT_EQ(12u, GetShortPathNameW(u"C:\\Program Data\\", wideShort, MAX_PATH));
    EXPECT_EQ(std::u16string(u"C:\\PROGRA~2\\"), std::u16string(wideShort));
    // With no alias the long name comes back: 3 for the drive, 11 for the name and 1 for the
    // backslash.
    EXPECT_EQ(15u, GetShortPathNameW(u"C:\\Jos\u00E9 folder\\", wideShort, MAX_PATH));
}

}  // namespace
