// The context-menu entries when the registry fails them.
#include "tests/support/standin_tool_machine.h"

#include "tests/support/expected_texts.h"

namespace {

// Runs the apply and scan passes while one chosen registry call fails, and checks that the damage
// stays within the row it hit. Each test sets up keys and boxes first and plans the failure last,
// so the fixture's own registry work can't be hit by it. The result then shows in the return
// value, the PassOutcome, the boxes and the keys.
class MenuEntriesStandinOnly : public StandinToolMachine {};

TEST_F(MenuEntriesStandinOnly, AKeyThatCannotBeCreatedSkipsOnlyItsRow)
{
    Tick(IDC_VIEW_IMAGE);
    Tick(IDC_LIST_IMAGES);
    StandinFailCall("RegCreateKeyExA", 1, 0);
    PassOutcome outcome = {};
    // Not a missing page: the choice stays, and the failure is told.
    EXPECT_EQ(1, ApplyMenuEntries(dialog, ShortToolFolder, &outcome));
    EXPECT_TRUE(outcome.writeFailed);
    EXPECT_EQ((UINT)BST_CHECKED, Box(IDC_VIEW_IMAGE));
    EXPECT_FALSE(RegKeyExists(MenuEntryTable[0].keyPath));
    EXPECT_TRUE(ReadRegValue(MenuEntryTable[1].keyPath, "contexts").exists);
}


TEST_F(MenuEntriesStandinOnly, AValueThatCannotBeSetIsReported)
{
    // Call 1 sets the page, call 2 "contexts". A key made for the entry goes
    // again; an old one keeps what could not be replaced.
    for (BOOL existing : { FALSE, TRUE }) {
        for (int occurrence = 1; occurrence <= 2; occurrence++) {
            ResetMachine();
            if (existing) {
                WriteRegValue(MenuEntryTable[0].keyPath, NULL, REG_SZ,
                              std::string(OldPagePath, sizeof(OldPagePath)));
            }
            Tick(IDC_VIEW_IMAGE);
            StandinFailCall("RegSetValueExA", occurrence, 0);
            PassOutcome outcome = {};
            EXPECT_EQ(1, ApplyMenuEntries(dialog, ShortToolFolder, &outcome));
            SCOPED_TRACE("RegSetValueExA call " + std::to_string(occurrence) +
                         (existing ? ", existing key" : ", new key"));
            EXPECT_TRUE(outcome.writeFailed);
            EXPECT_EQ(existing, RegKeyExists(MenuEntryTable[0].keyPath));
            // Only a failed first call leaves the old page path. When the second call fails, the
            // default value has already been replaced, so the old bytes are not expected then.
            if (existing && occurrence == 1) {
                EXPECT_EQ(std::string(OldPagePath, sizeof(OldPagePath)),
                          ReadRegValue(MenuEntryTable[0].keyPath, NULL).data);
            }
        }
    }
}


TEST_F(MenuEntriesStandinOnly, ScanLeavesABoxAloneWhenItsKeyCannotBeOpened)
{
    MakeRegKey(MenuEntryTable[0].keyPath);
    // Row 1 is ticked here but has no key. Its tick must survive the scan, because a missing key
    // neither clears a box nor counts as unseen.
    Tick(IDC_LIST_IMAGES);
    StandinFailCall("RegOpenKeyExA", 1, 0);
    PassOutcome outcome = {};
    ScanMenuEntries(dialog, &outcome);
    EXPECT_EQ((UINT)BST_UNCHECKED, Box(IDC_VIEW_IMAGE));
    EXPECT_EQ((UINT)BST_CHECKED, Box(IDC_LIST_IMAGES));
    EXPECT_EQ(UNSEEN_ROW(0), outcome.unseen) << "only the row that could not be looked at";
}

}  // namespace
