// The context-menu entries: scanning the keys into the boxes and applying
// the boxes to the keys.
#include "tests/support/tool_machine.h"

#include "tests/support/expected_texts.h"

namespace {

// Drives the apply and scan passes against a prepared registry, tool folder and dialog, and
// compares what they leave behind. The main test runs a table of cases for each menu row: it
// builds the key, sets the box, may remove the page, applies, then checks the return value, the
// PassOutcome, the box and the stored values. Smaller tests cover both pages missing, the longest
// page path and the scan. ResetMachine comes before each new case, so that no key, tick or page
// carries over.
class MenuEntries : public ToolMachine {};

// The keys as this tool or other programs may have left them.
enum KeyBefore { NO_KEY, OWN_KEY, KEY_WITH_OTHER_VALUE, KEY_WITH_SUBKEY, KEY_WITH_WRONG_TYPES, EMPTY_KEY };

// The fields down to pagePresent set the case up, the rest are expectations. When keyAfter is TRUE
// and valuesWritten is FALSE, the old values must still be there unchanged, as for a ticked box
// whose page is missing.
struct RowCase {
    const char *name;
    KeyBefore before;
    UINT box;
    BOOL pagePresent;
    // Expected
    int result;
    BOOL writeFailed;
    BOOL keyAfter;
    BOOL valuesWritten;  // default value and "contexts" are the tool's
    UINT boxAfter;
};

// A result of 0 goes with a missing page and nothing else, and only then does a ticked box end up
// clear. Clearing a box whose key never existed is not a write failure, but a key that can't be
// deleted is.
const RowCase RowCases[] = {
    { "clear, no key: only a failed delete", NO_KEY, BST_UNCHECKED, TRUE, 1, FALSE, FALSE, FALSE, BST_UNCHECKED },
    { "clear, key present: deleted", OWN_KEY, BST_UNCHECKED, TRUE, 1, FALSE, FALSE, FALSE, BST_UNCHECKED },
    { "clear, key with a subkey: refused, reported", KEY_WITH_SUBKEY, BST_UNCHECKED, TRUE, 1, TRUE, TRUE, FALSE, BST_UNCHECKED },
    { "ticked, page present: written", NO_KEY, BST_CHECKED, TRUE, 1, FALSE, TRUE, TRUE, BST_CHECKED },
    { "ticked, page present, other values: rewritten", KEY_WITH_OTHER_VALUE, BST_CHECKED, TRUE, 1, FALSE, TRUE, TRUE, BST_CHECKED },
    { "ticked, page missing, no key: none left behind", NO_KEY, BST_CHECKED, FALSE, 0, FALSE, FALSE, FALSE, BST_UNCHECKED },
    { "ticked, page missing, key present: kept as it was", OWN_KEY, BST_CHECKED, FALSE, 0, FALSE, TRUE, FALSE, BST_UNCHECKED },
    { "ticked, values of the wrong types: rewritten", KEY_WITH_WRONG_TYPES, BST_CHECKED, TRUE, 1, FALSE, TRUE, TRUE, BST_CHECKED },
    { "ticked, empty key: filled", EMPTY_KEY, BST_CHECKED, TRUE, 1, FALSE, TRUE, TRUE, BST_CHECKED },
    { "ticked, key with a subkey: values written", KEY_WITH_SUBKEY, BST_CHECKED, TRUE, 1, FALSE, TRUE, TRUE, BST_CHECKED },
    { "clear, values of the wrong types: deleted", KEY_WITH_WRONG_TYPES, BST_UNCHECKED, TRUE, 1, FALSE, FALSE, FALSE, BST_UNCHECKED },
};

// OWN_KEY, KEY_WITH_OTHER_VALUE and KEY_WITH_SUBKEY share the same two base values; the last two
// then add one thing each.
void PrepareKey(LPCSTR keyPath, KeyBefore before)
{
    if (before == NO_KEY)
        return;
    if (before == EMPTY_KEY) {
        MakeRegKey(keyPath);
        return;
    }
    if (before == KEY_WITH_WRONG_TYPES) {
        // The explicit length is needed because the data holds zeros: without it the string would
        // end after the first byte. In the next line, 3 counts the terminating zero of "32".
        WriteRegValue(keyPath, NULL, REG_DWORD, std::string("\x01\0\0\0", 4));
        WriteRegValue(keyPath, "contexts", REG_SZ, std::string("32", 3));
        return;
    }
    WriteRegValue(keyPath, NULL, REG_SZ, std::string(OldPagePath, sizeof(OldPagePath)));
    // This byte differs from both rows' masks, 0x32 and 0x7F, so a rewritten value can be told
    // from an untouched one.
    WriteRegValue(keyPath, "contexts", REG_BINARY, std::string(1, '\x01'));
    if (before == KEY_WITH_OTHER_VALUE)
        WriteRegValue(keyPath, "flags", REG_DWORD, std::string("\x02\0\0\0", 4));
    // Windows refuses to delete a key that has subkeys, which is how the table gets its failing
    // delete.
    if (before == KEY_WITH_SUBKEY)
        MakeRegKey((std::string(keyPath) + "\\Child").c_str());
}

TEST_F(MenuEntries, EachRowFollowsItsBox)
{
    // The last check of the loop finds the other row as 1 - row, which works only while the table
    // has two rows.
    for (int row = 0; row < MENU_ENTRY_COUNT; row++) {
        for (const RowCase &c : RowCases) {
            ResetMachine();
            const MenuEntry &entry = MenuEntryTable[row];
            int box = MenuEntryBoxId(row);
            PrepareKey(entry.keyPath, c.before);
            Tick(box, c.box);
            if (!c.pagePresent)
                RemovePage(entry.pageName);

            PassOutcome outcome = {};
            int result = ApplyMenuEntries(dialog, ShortToolFolder, &outcome);

            SCOPED_TRACE(std::string(c.name) + ", row " + std::to_string(row));
            EXPECT_EQ(c.result, result);
            // notFound and the return value must agree: 0 comes with the flag set, 1 with it
            // clear.
            EXPECT_EQ(c.result == 0, outcome.notFound);
            EXPECT_EQ(c.writeFailed, outcome.writeFailed);
            EXPECT_EQ(c.boxAfter, Box(box));
            EXPECT_EQ(c.keyAfter, RegKeyExists(entry.keyPath));
            // As stored: the default value's length counts its zero,
            // "contexts" is one byte.
            RegRead page = StoredRegValue(entry.keyPath, NULL);
            RegRead contexts = StoredRegValue(entry.keyPath, "contexts");
            if (c.valuesWritten) {
                std::string expected = std::string(ShortToolFolder) + "\\" + entry.pageName;
                EXPECT_EQ((DWORD)REG_SZ, page.type);
                EXPECT_EQ(Printable(expected + '\0'), Printable(page.data))
                    << "short folder, page name as in the table, terminator stored";
                EXPECT_EQ((DWORD)REG_BINARY, contexts.type);
                // The mask is narrowed to a single byte, so 0x32 is expected as a one-byte string,
                // not as a four-byte number.
                EXPECT_EQ(Printable(std::string(1, (char)entry.contextMask)),
                          Printable(contexts.data));
            } else if (c.keyAfter && c.before != KEY_WITH_WRONG_TYPES) {
                EXPECT_EQ(Printable(std::string(OldPagePath, sizeof(OldPagePath))), Printable(page.data));
                EXPECT_EQ(std::string(1, '\x01'), contexts.data);
            }
            if (c.before == KEY_WITH_OTHER_VALUE && c.keyAfter) {
                EXPECT_TRUE(ReadRegValue(entry.keyPath, "flags").exists) << "other values stay";
                // The three are the default value, "contexts" and "flags": the rewrite neither
                // drops nor adds a value.
                EXPECT_EQ(3, RegValueCount(entry.keyPath));
            }
            // The other row was clear and had no key: it stays so.
            EXPECT_FALSE(RegKeyExists(MenuEntryTable[1 - row].keyPath));
        }
    }
}

TEST_F(MenuEntries, BothPagesMissingClearBothBoxes)
{
    Tick(IDC_VIEW_IMAGE);
    Tick(IDC_LIST_IMAGES);
    RemovePage("lorviq.htm");
    RemovePage("lorviq2.htm");
    PassOutcome outcome = {};
    EXPECT_EQ(0, ApplyMenuEntries(dialog, ShortToolFolder, &outcome));
    EXPECT_TRUE(outcome.notFound);
    EXPECT_EQ((UINT)BST_UNCHECKED, Box(IDC_VIEW_IMAGE));
    EXPECT_EQ((UINT)BST_UNCHECKED, Box(IDC_LIST_IMAGES));
}

TEST_F(MenuEntries, APagePathPastMaxPathCountsAsMissing)
{
    // "\lorviq.htm" adds 11 bytes: a 248-byte folder makes 259, the most a
    // MAX_PATH buffer holds; one more and the page can't be named.
    const struct {
        size_t folderLength;
        int result;
    } cases[] = { { 247, 1 }, { 248, 1 }, { 249, 0 } };
    // Counting the terminating zero, 248 + 11 + 1 fills the 260 bytes of MAX_PATH exactly, and 249
    // needs 261.
    for (const auto &c : cases) {
        ResetMachine();
        std::string folder = MakeFolderOfLength(c.folderLength);
        WriteFileBytes(JoinForTest(folder, "lorviq.htm").c_str(), "");
        // Only row 0 is ticked. Row 1 is clear and has no key, which gives no failure, so the
        // result depends on row 0's path alone.
        Tick(IDC_VIEW_IMAGE);
        PassOutcome outcome = {};
        EXPECT_EQ(c.result, ApplyMenuEntries(dialog, folder.c_str(), &outcome)) << c.folderLength;
        RegRead page = StoredRegValue(MenuEntryTable[0].keyPath, NULL);
        if (c.result)
            EXPECT_EQ(JoinForTest(folder, "lorviq.htm") + '\0', page.data);
        else
            EXPECT_FALSE(RegKeyExists(MenuEntryTable[0].keyPath));
    }
}

TEST_F(MenuEntries, ScanTicksTheRowsWhoseKeyExists)
{
    const struct {
        BOOL key0, key1;
    } cases[] = { { FALSE, FALSE }, { TRUE, FALSE }, { FALSE, TRUE }, { TRUE, TRUE } };
    for (const auto &c : cases) {
        // The scan doesn't clear a box whose key is missing, so a tick left from the previous case
        // would make this one fail.
        ResetMachine();
        // An empty key counts: only existence matters.
        if (c.key0)
            MakeRegKey(MenuEntryTable[0].keyPath);
        if (c.key1)
            MakeRegKey(MenuEntryTable[1].keyPath);
        PassOutcome outcome = {};
        ScanMenuEntries(dialog, &outcome);
        // A key that doesn't exist was still looked at, so it must not be marked as unseen.
        EXPECT_EQ(0, outcome.unseen);
        EXPECT_EQ(c.key0 ? (UINT)BST_CHECKED : (UINT)BST_UNCHECKED, Box(IDC_VIEW_IMAGE));
        EXPECT_EQ(c.key1 ? (UINT)BST_CHECKED : (UINT)BST_UNCHECKED, Box(IDC_LIST_IMAGES));
        EXPECT_EQ((UINT)BST_UNCHECKED, Box(IDC_SENDTO));
    }
}

}  // namespace
