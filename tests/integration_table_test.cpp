// The integration table: every name and text as the exact Shift-JIS bytes
// Windows will be given, whatever the compiler made of the source.
#include <gtest/gtest.h>

#include <string>

#include "core/integration_table.h"
#include "tests/support/expected_texts.h"
#include "tests/support/machine.h"

namespace {

// Compares the table's names, texts and script format with expected bytes, then checks the numbers
// that tie a row to its box and context mask. The first test walks a list of records, each with a
// label for the failure message; the second reads the table directly.
struct TextCase {
    const char *name;
    const char *actual;
    std::string expected;
};

TEST(IntegrationTable, TextsAreTheirShiftJisBytes)
{
    const TextCase cases[] = {
        { "row 0 key", MenuEntryTable[0].keyPath, ExpectedViewImageKey },
        { "row 1 key", MenuEntryTable[1].keyPath, ExpectedListImagesKey },
        { "shortcut description", ShortcutDescription, ExpectedShortcutDescription },
        { "caption", MessageCaption, ExpectedCaption },
        { "success", SuccessMessage, ExpectedSuccessMessage },
        { "not found", NotFoundMessage, ExpectedNotFoundMessage },
        { "partial failure", PartialFailureMessage, ExpectedPartialFailureMessage },
        { "shell folders key", ShellFoldersKey, ExpectedShellFoldersKey },
        { "Send To value", SendToValueName, "SendTo" },
        { "shortcut file", ShortcutFileName, ExpectedShortcutName },
        { "shortcut script", ShortcutScriptName, "lorviq3.wsf" },
        { "row 0 page", MenuEntryTable[0].pageName, "lorviq.htm" },
        { "row 1 page", MenuEntryTable[1].pageName, "lorviq2.htm" },
        { "data folder", DataFolderName, "lorviq" },
        { "data file", DataFileName, "filter.dat" },
        { "script file", ScriptFileName, "path.js" },
        { "script line", ScriptLineFormat, "var datpath = \"%s\";\n" },
    };
    // Printable turns non-ASCII bytes into \xNN, so a mismatch shows the bytes themselves, and
    // EXPECT lets the remaining records run after one fails.
    for (const TextCase &c : cases)
        EXPECT_EQ(Printable(c.expected), Printable(c.actual)) << c.name;
}

TEST(IntegrationTable, RowsAreBoundToTheirBoxesAndMasks)
{
    // The checks below index rows 0 and 1, so another count must end the test here.
    ASSERT_EQ(2, MENU_ENTRY_COUNT);
    EXPECT_EQ(1000, MenuEntryBoxId(0));
    EXPECT_EQ(1001, MenuEntryBoxId(1));
    // The Send To box is never a table row.
    EXPECT_EQ(1002, IDC_SENDTO);
    // With two rows this compares 1001 with 1002; a third row numbered on in the same way would
    // share the Send To box.
    EXPECT_NE(IDC_SENDTO, MenuEntryBoxId(MENU_ENTRY_COUNT - 1));
    EXPECT_EQ(0x32u, MenuEntryTable[0].contextMask);
    EXPECT_EQ(0x7Fu, MenuEntryTable[1].contextMask);
}

}  // namespace
