// The Windows behaviours the core relies on. The same tests run against the
// stand-in and, cross-built, under Wine (the wine-tests layer): Wine's
// answers, not yet Windows' own, which the test kit does not run.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "tests/support/machine.h"

namespace {

// The tests work on keys below this one under HKEY_CURRENT_USER, and the fixture deletes the whole
// tree around each test, so nothing that must last may be kept here.
const char TestKey[] = "Software\\lq_setup tests";

// googletest builds a new fixture object for each test, so no test sees the root or the registry
// keys of the one before it.
class Platform : public ::testing::Test {
protected:
    std::string root;
    void SetUp() override
    {
        MachineSetUp();
        root = MachineRoot();
        // Cleared before the test as well as after it: a run stopped midway leaves its keys
        // behind, and the check for REG_CREATED_NEW_KEY needs the key to be absent.
        DeleteRegTree(TestKey);
    }
    void TearDown() override
    {
        DeleteRegTree(TestKey);
        MachineTearDown();
    }
    // Both helpers join with a backslash of their own, so names are passed without a leading one.
    std::string In(const char *name) { return root + "\\" + name; }
    std::string Key(const char *name) { return std::string(TestKey) + "\\" + name; }
};

struct AppendCase {
    // A row that names a code page is skipped where the machine can't switch to it. The switch
    // isn't undone between rows, so the rows with 0 stand first; one placed later would run under
    // the page last chosen.
    UINT codePage;  // 0: any
    const char *path;
    const char *more;
    const char *expected;
};

TEST_F(Platform, PathAppendPutsOneBackslashBetween)
{
    const AppendCase cases[] = {
        { 0, "C:\\dir", "file", "C:\\dir\\file" },
        { 0, "C:\\dir\\", "file", "C:\\dir\\file" },
        { 0, "C:\\", "file", "C:\\file" },
        { 0, "C:\\dir", "\\file", "C:\\dir\\file" },
        // 表 ends in 0x5C; under 932 that is a trail byte, not a separator.
        { 932, "C:\\\x95\x5c", "x", "C:\\\x95\x5c\\x" },
        { 1252, "C:\\\x95\x5c", "x", "C:\\\x95\x5cx" },
    };
    for (const AppendCase &c : cases) {
        if (c.codePage != 0 && !MachineUseCodePage(c.codePage))
            continue;
        // PathAppendA works in place and is told no size: it takes the buffer to hold MAX_PATH
        // bytes, so a smaller array could be overrun.
        char path[MAX_PATH];
        strcpy(path, c.path);
        EXPECT_TRUE(PathAppendA(path, c.more)) << c.path << " + " << c.more;
        EXPECT_EQ(Printable(c.expected), Printable(path)) << c.path << " + " << c.more;
    }
}

TEST_F(Platform, PathAppendFillsMaxPathAndNoFurther)
{
    // 3 + 252 gives 255 bytes; the added backslash and "abc" bring it to 259, which with the
    // terminator is exactly MAX_PATH (260).
    const std::string longest = "C:\\" + std::string(252, 'a');
    char path[MAX_PATH];
    strcpy(path, longest.c_str());
    EXPECT_TRUE(PathAppendA(path, "abc"));  // 259 bytes and the terminator
    EXPECT_EQ(259u, strlen(path));
}

TEST_F(Platform, PathRemoveFileSpecKeepsTheRoot)
{
    // The result says whether anything was removed. "C:\dir\" loses only its trailing backslash,
    // not "dir", while "C:\" has nothing to give up and comes back unchanged with FALSE.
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
        // The comparison turns any nonzero BOOL into 1, so that it can equal TRUE.
        EXPECT_EQ(c.result, PathRemoveFileSpecA(path) != FALSE) << c.path;
        EXPECT_STREQ(c.expected, path) << c.path;
    }
}

TEST_F(Platform, RegistryKeysAndValuesKeepWhatWasWritten)
{
    HKEY key;
    DWORD disposition = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, Key("Entry").c_str(), 0,
                                             NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                             NULL, &key, &disposition));
    EXPECT_EQ((DWORD)REG_CREATED_NEW_KEY, disposition);
    // A REG_SZ stored without its terminator...
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueExA(key, NULL, 0, REG_SZ, (const BYTE *)"abc", 3));
    BYTE one = 0x7F;
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "contexts", 0, REG_BINARY, &one, 1));
    RegCloseKey(key);

    std::string upper = Key("ENTRY");
    // The whole path is raised, the parent keys included, so each level has to match without
    // regard to case. The cast matters because toupper is undefined for negative char values.
    for (char &c : upper)
        c = (char)toupper((unsigned char)c);
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, upper.c_str(), 0,
                                             NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                             NULL, &key, &disposition));
    EXPECT_EQ((DWORD)REG_OPENED_EXISTING_KEY, disposition) << "names ignore case";
    RegCloseKey(key);

    RegRead byNull = ReadRegValue(Key("Entry").c_str(), NULL);
    RegRead byEmpty = ReadRegValue(Key("Entry").c_str(), "");
    EXPECT_TRUE(byNull.exists);
    EXPECT_EQ((DWORD)REG_SZ, byNull.type);
    // ...is read with one, which the buffer must have room for.
    EXPECT_EQ(std::string("abc", 4), byNull.data);
    EXPECT_EQ(byNull.data, byEmpty.data) << "null and empty name are the default value";
    HKEY reader;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, Key("Entry").c_str(), 0,
                                           KEY_QUERY_VALUE, &reader));
    // Room for the three bytes that were stored, but not for the terminator added on reading: the
    // call fails and reports 4.
    char exact[3];
    DWORD size = sizeof(exact);
    EXPECT_EQ(ERROR_MORE_DATA, RegQueryValueExA(reader, NULL, NULL, NULL, (LPBYTE)exact, &size));
    EXPECT_EQ(4u, size);
    RegCloseKey(reader);
    // Written as "contexts", so value names ignore case just as key names do.
    RegRead contexts = ReadRegValue(Key("Entry").c_str(), "CONTEXTS");
    EXPECT_EQ((DWORD)REG_BINARY, contexts.type);
    // Binary data gets no terminator added: one byte in, one byte out.
    EXPECT_EQ(std::string(1, '\x7F'), contexts.data);
    // The default value counts as one and "contexts" as the other; opening the key in capitals
    // added nothing.
    EXPECT_EQ(2, RegValueCount(Key("Entry").c_str()));
}

TEST_F(Platform, RegistryRefusesWhatWindowsRefuses)
{
    MakeRegKey(Key("Parent\\Child").c_str());
    // RegDeleteKeyA won't delete a key that has subkeys, so the child has to go first, as the two
    // successful deletions below do it.
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKeyA(HKEY_CURRENT_USER, Key("Parent").c_str()));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteKeyA(HKEY_CURRENT_USER, Key("None").c_str()));
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyA(HKEY_CURRENT_USER, Key("Parent\\Child").c_str()));
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyA(HKEY_CURRENT_USER, Key("Parent").c_str()));
    EXPECT_FALSE(RegKeyExists(Key("Parent").c_str()));

    HKEY key;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              RegOpenKeyExA(HKEY_CURRENT_USER, Key("None").c_str(), 0, KEY_READ, &key));
    // The length of 11 takes in the literal's own terminator, so the size asked for below is 11
    // and not 10.
    WriteRegValue(TestKey, "long", REG_SZ, std::string("0123456789", 11));
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, TestKey, 0, KEY_QUERY_VALUE, &key));
    BYTE one = 1;
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegSetValueExA(key, "x", 0, REG_BINARY, &one, 1))
        << "a handle opened to read";
    char small[4];
    DWORD size = sizeof(small);
    EXPECT_EQ(ERROR_MORE_DATA, RegQueryValueExA(key, "long", NULL, NULL, (LPBYTE)small, &size));
    EXPECT_EQ(11u, size) << "the size needed";
    // The failed call left 11 in size; without the reset the next call would be told that the
    // 4-byte buffer holds 11.
    size = sizeof(small);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExA(key, "none", NULL, NULL, (LPBYTE)small, &size));
    RegCloseKey(key);
}

TEST_F(Platform, FilesFailAsWindowsFiles)
{
    MakeFolders(In("t").c_str());
    EXPECT_FALSE(CreateDirectoryA(In("t").c_str(), NULL));
    EXPECT_EQ(ERROR_ALREADY_EXISTS, GetLastError());
    // CreateDirectoryA makes only the last folder of a path, so a missing parent is an error.
    EXPECT_FALSE(CreateDirectoryA(In("missing\\x").c_str(), NULL));
    EXPECT_EQ(ERROR_PATH_NOT_FOUND, GetLastError());
    EXPECT_FALSE(DeleteFileA(In("t\\none.txt").c_str()));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());
    // The two codes tell what is missing: the name itself in a folder that exists, or, in the next
    // check, the folder above it.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(In("t\\none.txt").c_str()));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(In("none\\none.txt").c_str()));
    EXPECT_EQ(ERROR_PATH_NOT_FOUND, GetLastError());

    EXPECT_TRUE(PathFileExistsA(In("t").c_str())) << "a folder exists too";
    WriteFileBytes(In("t\\Kept.txt").c_str(), "old");
    std::string other = In("T\\KEPT.TXT");
    EXPECT_TRUE(PathFileExistsA(other.c_str())) << "names ignore case";
    EXPECT_FALSE(PathFileExistsA(In("t\\none.txt").c_str()));
}

TEST_F(Platform, AReadOnlyFileCanBeNeitherRewrittenNorDeleted)
{
    std::string path = In("kept.txt");
    WriteFileBytes(path.c_str(), "old");
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(DeleteFileA(path.c_str()));
    EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
    if (!RunningUnderWine()) {
        // Wine opens it all the same for root, whom file modes don't stop.
        FILE *file = fopen(path.c_str(), "w");
        EXPECT_EQ(NULL, file);
        if (file != NULL)
            fclose(file);
        EXPECT_EQ("old", ReadFileBytes(path.c_str()));
    }
    // DeleteFileA refuses the file while the attribute is set, as checked above, so it is cleared
    // before the fixture tears the machine down.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Platform, TextModeWritesCarriageReturns)
{
    std::string path = In("line.txt");
    FILE *file = fopen(path.c_str(), "w");
    ASSERT_NE((FILE *)NULL, file);
    // fprintf counts the 4 characters it was given, although 6 bytes reach the file.
    EXPECT_EQ(4, fprintf(file, "a\nb\n"));
    EXPECT_EQ(0, fclose(file));
    EXPECT_EQ("a\r\nb\r\n", ReadFileBytes(path.c_str()));
}

TEST_F(Platform, ShortNamesReachTheirFiles)
{
    std::string folder = In("A Folder With A Long Name");
    MakeFolders(folder.c_str());
    MachineGiveShortName(folder.c_str(), "AFOLDE~1");
    char shortPath[MAX_PATH];
    DWORD length = GetShortPathNameA(folder.c_str(), shortPath, MAX_PATH);
    ASSERT_GT(length, 0u);
    // On success the length leaves out the terminator; when the buffer is too short, the size
    // returned includes it.
    EXPECT_EQ(strlen(shortPath), length);
    const char *last = strrchr(shortPath, '\\') + 1;
    // An 8.3 name has at most 8 + 1 + 3 = 12 characters.
    EXPECT_LE(strlen(last), 12u) << shortPath;
    EXPECT_NE(nullptr, strchr(last, '~')) << shortPath;
    EXPECT_TRUE(PathFileExistsA(shortPath)) << "an alias reaches its folder";

    // A short buffer gets the size needed, terminator included.
    EXPECT_EQ(length + 1, GetShortPathNameA(folder.c_str(), shortPath, length));
    EXPECT_EQ(0u, GetShortPathNameA(In("none").c_str(), shortPath, MAX_PATH));
}

TEST_F(Platform, BuffersTooShortGiveTheSizeNeeded)
{
    std::string folder = In("Current");
    MakeFolders(folder.c_str());
    ASSERT_TRUE(SetCurrentDirectoryA((folder + "\\").c_str()));
    char buffer[MAX_PATH];
    DWORD length = GetCurrentDirectoryA(MAX_PATH, buffer);
    EXPECT_EQ(folder.size(), length);
    EXPECT_STREQ(folder.c_str(), buffer) << "no trailing backslash";
    // A buffer of length bytes holds the path but not its terminator.
    EXPECT_EQ(length + 1, GetCurrentDirectoryA(length, buffer));
    // Windows won't remove a folder that is a process's current directory, so this step also lets
    // go of the test's folder.
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
    EXPECT_EQ(3u, GetCurrentDirectoryA(MAX_PATH, buffer));
    EXPECT_STREQ("C:\\", buffer) << "a drive root keeps its backslash";
}

TEST_F(Platform, CodePage932TakesTrailBytesWithTheirLeadBytes)
{
    if (!MachineUseCodePage(932))
        GTEST_SKIP() << "the ANSI code page is " << GetACP();
    const char so[] = "\x83\x5c";  // ソ
    WCHAR wide[4];
    EXPECT_TRUE(IsDBCSLeadByte(0x83));
    EXPECT_FALSE(IsDBCSLeadByte(0x5C));
    // The length of -1 makes the call include the terminator: two bytes become one character, plus
    // the null, which gives 2.
    ASSERT_EQ(2, MultiByteToWideChar(CP_ACP, 0, so, -1, wide, 4));
    EXPECT_EQ(0x30BD, wide[0]);
    // "abc" needs 4 wide characters with its terminator, so room for 2 gives 0 and not a cut
    // string's length.
    EXPECT_EQ(0, MultiByteToWideChar(CP_ACP, 0, "abc", -1, wide, 2));
    EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());
}

}  // namespace
