// The stand-in machine most core tests start from.
#include "tests/tool_machine.h"

const char ToolFolder[] = "C:\\Program Files\\Viewer Tool";
const char ShortToolFolder[] = "C:\\PROGRA~1\\VIEWER~1";
const char AppDataFolder[] = "C:\\Documents and Settings\\user\\Application Data";
const char SendToFolder[] = "C:\\Documents and Settings\\user\\SendTo";

void ToolMachine::SetUp()
{
    StandinReset();
    MakeFolders(ToolFolder);
    StandinSetShortName("C:\\Program Files", "PROGRA~1");
    StandinSetShortName(ToolFolder, "VIEWER~1");
    StandinSetModuleFileName(InTool("lq_setup.exe").c_str());
    WriteFileBytes(InTool("lq_setup.exe").c_str(), "MZ");
    WriteFileBytes(InTool("lorviq.htm").c_str(), "<html></html>\r\n");
    WriteFileBytes(InTool("lorviq2.htm").c_str(), "<html></html>\r\n");
    WriteFileBytes(InTool("lorviq3.wsf").c_str(), "<job></job>\r\n");
    SetCurrentDirectoryA(ToolFolder);

    MakeFolders(AppDataFolder);
    StandinSetAppDataFolder(AppDataFolder);
    MakeFolders(SendToFolder);
    // sizeof of the array counts the terminating zero, so the stored string is complete; with a
    // pointer it would give the pointer's size.
    WriteRegValue(ShellFoldersKey, SendToValueName, REG_SZ,
                  std::string(SendToFolder, sizeof(SendToFolder)));

    dialog = StandinCreateDialog();
    // Comes last, so that the calls made while setting up are not left in the log a test looks at.
    StandinClearCallLog();
}

void ToolMachine::TearDown()
{
    StandinCleanup();
}

std::string ToolMachine::InTool(LPCSTR name)
{
    return JoinForTest(ToolFolder, name);
}

std::string ToolMachine::LinkPath()
{
    return JoinForTest(SendToFolder, ShortcutFileName);
}

void ToolMachine::RemovePage(LPCSTR pageName)
{
    DeleteFileA(InTool(pageName).c_str());
}

void ToolMachine::Tick(int boxId, UINT check)
{
    CheckDlgButton(dialog, boxId, check);
}

UINT ToolMachine::Box(int boxId)
{
    return IsDlgButtonChecked(dialog, boxId);
}

std::string ToolMachine::Messages()
{
    std::string all;
    for (int i = 0; i < StandinMessageBoxCount(); i++) {
        // The separator goes only between texts: two boxes A and B give "A | B", and none gives an
        // empty string.
        if (i > 0)
            all += " | ";
        all += StandinMessageBoxAt(i)->text;
    }
    return all;
}
