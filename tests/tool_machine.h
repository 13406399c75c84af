// The machine most core tests start from, on the stand-in: the tool in a
// folder with a long name and an 8.3 alias, its pages beside it, the user's
// application-data and Send To folders, and the settings dialog.
#ifndef LQ_TESTS_TOOL_MACHINE_H
#define LQ_TESTS_TOOL_MACHINE_H

#include <gtest/gtest.h>

#include "core/integration_table.h"
#include "platform/standin/standin_control.h"
#include "tests/machine.h"

extern const char ToolFolder[];       // C:\Program Files\Viewer Tool
extern const char ShortToolFolder[];  // C:\PROGRA~1\VIEWER~1
extern const char AppDataFolder[];    // C:\Documents and Settings\user\Application Data
extern const char SendToFolder[];     // C:\Documents and Settings\user\SendTo

class ToolMachine : public ::testing::Test {
protected:
    HWND dialog = NULL;

    void SetUp() override;
    void TearDown() override;

    // The path of name in the tool folder, or in the Send To folder.
    static std::string InTool(LPCSTR name);
    static std::string LinkPath();

    void RemovePage(LPCSTR pageName);
    void Tick(int boxId, UINT check = BST_CHECKED);
    UINT Box(int boxId);
    // The texts of the message boxes shown since the last reset.
    std::string Messages();
};

#endif
