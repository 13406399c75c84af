// The integration table: every name and text as the exact Shift-JIS bytes
// Windows will be given, whatever the compiler made of the source.
#include <gtest/gtest.h>

#include <string>

#include "core/integration_table.h"
#include "tests/machine.h"

namespace {

std::string FromHex(const char *hex)
{
    std::string bytes;
    unsigned value;
    int used;
    while (sscanf(hex, " %2x%n", &value, &used) == 1) {
        bytes += (char)value;
        hex += used;
    }
    return bytes;
}

const char MenuExt[] = "Software\\Microsoft\\Internet Explorer\\MenuExt\\";

struct TextCase {
    const char *name;
    const char *actual;
    std::string expected;
};

TEST(IntegrationTable, TextsAreTheirShiftJisBytes)
{
    const TextCase cases[] = {
        { "row 0 key", MenuEntryTable[0].keyPath,
          MenuExt + FromHex("4C 6F 72 76 69 2D 51 82 C5 89 E6 91 9C 82 F0 8C A9 82 E9") },
        // 表 is 0x95 0x5C: a trail byte that looks like a backslash.
        { "row 1 key", MenuEntryTable[1].keyPath,
          MenuExt + FromHex("4C 6F 72 76 69 2D 51 82 C5 89 E6 91 9C 88 EA 97 97 95 5C 8E A6") },
        { "shortcut description", ShortcutDescription,
          FromHex("83 74 83 48 83 8B 83 5F 93 E0 82 CC 89 E6 91 9C 88 EA 97 97 95 5C 8E A6") },
        { "caption", MessageCaption,
          FromHex("4C 6F 72 76 69 2D 51 20 89 45 83 4E 83 8A 83 62 83 4E 83 81 83 6A 83 85 "
                  "81 5B 82 CC 90 DD 92 E8") },
        { "success", SuccessMessage,
          FromHex("4C 6F 72 76 69 2D 51 20 82 CC 90 DD 92 E8 82 F0 95 CF 8D 58 82 B5 82 DC "
                  "82 B5 82 BD 81 42 95 CF 8D 58 82 F0 94 BD 89 66 82 B3 82 B9 82 E9 82 C9 "
                  "82 CD 81 41 88 EA 92 55 81 41 49 6E 74 65 72 6E 65 74 20 45 78 70 6C 6F "
                  "72 65 72 82 CC 83 45 83 42 83 93 83 68 83 45 82 F0 91 53 82 C4 95 C2 82 "
                  "B6 82 C4 82 A9 82 E7 81 41 8D C4 8B 4E 93 AE 82 B5 82 C4 89 BA 82 B3 82 "
                  "A2 81 42") },
        { "not found", NotFoundMessage,
          FromHex("4C 6F 72 76 69 2D 51 20 82 AA 8C A9 82 C2 82 A9 82 E8 82 DC 82 B9 82 F1 "
                  "81 42 95 4B 82 B8 81 41 4C 6F 72 76 69 2D 51 20 82 CC 82 A0 82 E9 83 74 "
                  "83 48 83 8B 83 5F 82 C6 93 AF 82 B6 8F EA 8F 8A 82 C9 6C 71 5F 73 65 74 "
                  "75 70 2E 65 78 65 82 F0 92 75 82 A2 82 C4 8E C0 8D 73 82 B5 82 C4 89 BA "
                  "82 B3 82 A2 81 42") },
        { "partial failure", PartialFailureMessage,
          FromHex("4C 6F 72 76 69 2D 51 20 82 CC 90 DD 92 E8 82 CC 88 EA 95 94 82 F0 95 CF "
                  "8D 58 82 C5 82 AB 82 DC 82 B9 82 F1 82 C5 82 B5 82 BD 81 42") },
        { "shell folders key", ShellFoldersKey,
          "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders" },
        { "Send To value", SendToValueName, "SendTo" },
        { "shortcut file", ShortcutFileName, "Lorvi-Q.LNK" },
        { "shortcut script", ShortcutScriptName, "lorviq3.wsf" },
        { "row 0 page", MenuEntryTable[0].pageName, "lorviq.htm" },
        { "row 1 page", MenuEntryTable[1].pageName, "lorviq2.htm" },
        { "data folder", DataFolderName, "lorviq" },
        { "data file", DataFileName, "filter.dat" },
        { "script file", ScriptFileName, "path.js" },
        { "script line", ScriptLineFormat, "var datpath = \"%s\";\n" },
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(Printable(c.expected), Printable(c.actual)) << c.name;
}

TEST(IntegrationTable, RowsAreBoundToTheirBoxesAndMasks)
{
    ASSERT_EQ(2, MENU_ENTRY_COUNT);
    EXPECT_EQ(1000, MenuEntryBoxId(0));
    EXPECT_EQ(1001, MenuEntryBoxId(1));
    // The Send To box is never a table row.
    EXPECT_EQ(1002, IDC_SENDTO);
    EXPECT_NE(IDC_SENDTO, MenuEntryBoxId(MENU_ENTRY_COUNT - 1));
    EXPECT_EQ(0x32u, MenuEntryTable[0].contextMask);
    EXPECT_EQ(0x7Fu, MenuEntryTable[1].contextMask);
}

}  // namespace
