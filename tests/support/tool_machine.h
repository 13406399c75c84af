// The machine most core tests start from: the tool in a folder with a long
// name and an 8.3 alias, its pages beside it, the user's Send To folder
// named in the registry, and the settings dialog.
#ifndef LQ_TESTS_TOOL_MACHINE_H
#define LQ_TESTS_TOOL_MACHINE_H

#include <gtest/gtest.h>

#include "core/integration_table.h"
#include "tests/support/machine.h"

// Filled by SetUp. On the stand-in they are the paths in the comments.
extern char ToolFolder[MAX_PATH];       // C:\Program Files\Viewer Tool
extern char ShortToolFolder[MAX_PATH];  // C:\PROGRA~1\VIEWER~1
extern char AppDataFolder[MAX_PATH];    // C:\Documents and Settings\user\Application Data
extern char SendToFolder[MAX_PATH];     // C:\Documents and Settings\user\SendTo

// The path.js line the tool writes for AppDataFolder on the stand-in: the
// data file's path, every backslash doubled.
static const char StandinScriptLine[] =
    "var datpath = \"C:\\\\Documents and Settings\\\\user\\\\Application Data"
    "\\\\lorviq\\\\filter.dat\";\r\n";

class ToolMachine : public ::testing::Test {
protected:
    HWND dialog = NULL;

    void SetUp() override;
    void TearDown() override;
    // A fresh machine for the next row of a table, as between two tests.
    void ResetMachine();

    // The path of name in the tool folder, and of the shortcut.
    static std::string InTool(LPCSTR name);
    static std::string LinkPath();
    // MachineRoot() joined with a relative path.
    static std::string InRoot(const std::string &path);
    // A new folder below MachineRoot() whose path is length bytes long, for
    // the tests at the MAX_PATH boundaries.
    static std::string MakeFolderOfLength(size_t length);

    void RemovePage(LPCSTR pageName);
    // An earlier shortcut, described "old", at LinkPath().
    void MakeShortcut(LPCSTR target);
    void Tick(int boxId, UINT check = BST_CHECKED);
    UINT Box(int boxId);
};

#endif
