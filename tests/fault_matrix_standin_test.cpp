// Every platform call a pass makes, failed once each: the pass must survive
// it, use no unfilled buffer, lose nothing the user did not ask to remove,
// and tell the truth about the outcome.
#include "tests/support/standin_tool_machine.h"

#include <string.h>

#include <vector>

#include "tests/support/expected_texts.h"

namespace {

enum Pass { LOAD, APPLY_SILENT, APPLY_REPORT };
const char *const PassNames[] = { "load pass", "silent apply", "apply with report" };

struct Scenario {
    const char *name;
    BOOL registered;   // both entries and the shortcut, from an older folder
    BOOL oldScript;    // a path.js from an earlier run
    BOOL pagesPresent;
    BOOL shortcutOnly;  // the shortcut, with no entry
    UINT choice[3];    // the boxes as the user leaves them before OK
};

const Scenario Scenarios[] = {
    { "nothing registered, all ticked", FALSE, FALSE, TRUE, FALSE, { 1, 1, 1 } },
    { "nothing registered, nothing ticked", FALSE, TRUE, TRUE, FALSE, { 0, 0, 0 } },
    { "all registered, all cleared", TRUE, TRUE, TRUE, FALSE, { 0, 0, 0 } },
    { "all registered, all kept", TRUE, TRUE, TRUE, FALSE, { 1, 1, 1 } },
    { "all registered, pages missing", TRUE, FALSE, FALSE, FALSE, { 1, 1, 1 } },
    { "nothing registered, pages missing, all ticked", FALSE, TRUE, FALSE, FALSE, { 1, 1, 1 } },
    { "shortcut only, kept", FALSE, TRUE, TRUE, TRUE, { 0, 0, 1 } },
    { "shortcut only, removed", FALSE, FALSE, TRUE, TRUE, { 0, 0, 0 } },
};

class FaultMatrix : public StandinToolMachine {
protected:
    void Prepare(const Scenario &s, Pass pass)
    {
        ResetMachine();
        if (s.registered) {
            for (int row = 0; row < MENU_ENTRY_COUNT; row++) {
                WriteRegValue(MenuEntryTable[row].keyPath, NULL, REG_SZ,
                              std::string(OldPagePath, sizeof(OldPagePath)));
                WriteRegValue(MenuEntryTable[row].keyPath, "contexts", REG_BINARY, "\x01");
            }
        }
        if (s.registered || s.shortcutOnly)
            MakeShortcut("C:\\OLD\\LORVIQ3.WSF");
        if (s.oldScript)
            WriteFileBytes(InTool("path.js").c_str(), OldScriptLine);
        if (!s.pagesPresent) {
            RemovePage("lorviq.htm");
            RemovePage("lorviq2.htm");
        }
        if (pass != LOAD) {
            Tick(IDC_VIEW_IMAGE, s.choice[0]);
            Tick(IDC_LIST_IMAGES, s.choice[1]);
            Tick(IDC_SENDTO, s.choice[2]);
        }
        StandinClearCallLog();
    }

    void Run(Pass pass)
    {
        if (pass == LOAD)
            LoadSettings(dialog);
        else
            ApplySettings(dialog, pass == APPLY_REPORT);
    }
};

BOOL HasPoison(const std::string &bytes)
{
    const char poison[] = { (char)STANDIN_POISON, (char)STANDIN_POISON, 0 };
    return bytes.find(poison) != std::string::npos;
}

// A key of the table that exists without the page it should open.
BOOL EmptyEntryLeft(const StandinMachineState &before, const StandinMachineState &after)
{
    for (int row = 0; row < MENU_ENTRY_COUNT; row++) {
        std::string key = std::string("key ") + MenuEntryTable[row].keyPath;
        std::string page = std::string("value ") + MenuEntryTable[row].keyPath + "\\";
        if (after.count(key) && !after.count(page) && !before.count(key))
            return TRUE;
    }
    return FALSE;
}

TEST_F(FaultMatrix, EveryCallFailedOnceKeepsThePromises)
{
    int runs = 0;
    for (const Scenario &s : Scenarios) {
        for (Pass pass : { LOAD, APPLY_SILENT, APPLY_REPORT }) {
            // A clean run tells which calls the pass makes and what the user
            // asked for: the state it ends in.
            Prepare(s, pass);
            StandinMachineState before = StandinSnapshot();
            Run(pass);
            StandinMachineState wanted = StandinSnapshot();
            std::vector<std::string> names;
            for (int i = 0; i < StandinCallCount(); i++)
                names.push_back(StandinCallName(i));

            for (size_t k = 0; k < names.size(); k++) {
                Prepare(s, pass);
                StandinFailCallAt((int)k);
                Run(pass);
                StandinClearFaults();
                runs++;
                SCOPED_TRACE(std::string(s.name) + ", " + PassNames[pass] + ", call " +
                             std::to_string(k) + " " + names[k] + " failed");
                ASSERT_EQ(1, StandinFaultsHit()) << "the pass took another path";
                StandinMachineState after = StandinSnapshot();

                for (const auto &item : after)
                    EXPECT_FALSE(HasPoison(item.second)) << item.first;
                for (int i = 0; i < StandinMessageBoxCount(); i++)
                    EXPECT_FALSE(HasPoison(StandinMessageBoxAt(i)->text));

                // What was there stays, or becomes what the user asked for.
                for (const auto &item : before) {
                    auto now = after.find(item.first);
                    auto asked = wanted.find(item.first);
                    BOOL kept = now != after.end() && now->second == item.second;
                    BOOL done = (now == after.end() && asked == wanted.end()) ||
                                (now != after.end() && asked != wanted.end() &&
                                 now->second == asked->second);
                    // A rewrite of path.js that failed part way is reported;
                    // the old line is regenerated by the next OK.
                    BOOL rewriting = item.first == "file " + InTool("path.js") &&
                                     asked != wanted.end() && asked->second != item.second;
                    EXPECT_TRUE(kept || done || rewriting)
                        << item.first << ": " << Printable(item.second) << " became "
                        << (now == after.end() ? "(gone)" : Printable(now->second));
                }
                // Nothing appears that the user did not ask for.
                for (const auto &item : after) {
                    if (!before.count(item.first)) {
                        EXPECT_TRUE(wanted.count(item.first)) << "new " << item.first;
                    }
                }
                EXPECT_FALSE(EmptyEntryLeft(before, after));

                // The success message only when the pass did all it was asked.
                for (int i = 0; i < StandinMessageBoxCount(); i++) {
                    if (strcmp(StandinMessageBoxAt(i)->text, SuccessMessage) == 0) {
                        EXPECT_TRUE(after == wanted) << "success shown for a partial result";
                    }
                }
                if (pass == APPLY_REPORT && after != wanted && names[k] != "MessageBoxA") {
                    EXPECT_EQ(1, StandinMessageBoxCount()) << "the failure is told";
                }

                EXPECT_EQ(0, StandinComInitDepth());
                EXPECT_EQ(0, StandinComUnbalanced());
                EXPECT_EQ(0, StandinComObjectsAlive());
                if (names[k] != "RegCloseKey") {
                    EXPECT_EQ(0, StandinOpenKeyCount());
                }
            }
        }
    }
    printf("fault matrix: %zu scenarios, 3 passes, %d calls failed one at a time\n",
           sizeof(Scenarios) / sizeof(Scenarios[0]), runs);
}

}  // namespace
