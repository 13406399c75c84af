// The machine most core tests start from, on the stand-in or on Windows.
#include "tests/support/tool_machine.h"

#include <string.h>

// SetUp builds the fixture in order: the machine first, since the paths hang from its root, then
// the folders, the registry value and the dialog. The paths land in these global buffers, which
// InTool and LinkPath read, so both need SetUp to have run. Tick and Box work on the dialog it
// made.
char ToolFolder[MAX_PATH];
char ShortToolFolder[MAX_PATH];
char AppDataFolder[MAX_PATH];
char SendToFolder[MAX_PATH];

void ToolMachine::SetUp()
{
    MachineSetUp();
    strcpy(ToolFolder, InRoot("Program Files\\Viewer Tool").c_str());
    MakeProductFolder(ToolFolder, ALL_PRODUCT_FILES);
    MachineGiveShortName(InRoot("Program Files").c_str(), "PROGRA~1");
    MachineGiveShortName(ToolFolder, "VIEWER~1");
    // Comes after the aliases are given, so that the short path can use them.
    GetShortPathNameA(ToolFolder, ShortToolFolder, MAX_PATH);
    SetCurrentDirectoryA(ToolFolder);

    std::string appData = InRoot("Documents and Settings\\user\\Application Data");
    MakeFolders(appData.c_str());
    MachineSetAppData(appData.c_str(), AppDataFolder);
    strcpy(SendToFolder, InRoot("Documents and Settings\\user\\SendTo").c_str());
    MakeFolders(SendToFolder);
    // The data counts the terminating zero: a path of 3 characters is written as 4 bytes.
    WriteRegValue(ShellFoldersKey, SendToValueName, REG_SZ,
                  std::string(SendToFolder, strlen(SendToFolder) + 1));

    dialog = MachineCreateDialog();
}

void ToolMachine::TearDown()
{
    MachineTearDown();
}

void ToolMachine::ResetMachine()
{
    // Virtual: a fixture's own SetUp and TearDown come too.
    TearDown();
    SetUp();
}

std::string ToolMachine::InTool(LPCSTR name)
{
    return JoinForTest(ToolFolder, name);
}

std::string ToolMachine::LinkPath()
{
    return JoinForTest(SendToFolder, ShortcutFileName);
}

std::string ToolMachine::InRoot(const std::string &path)
{
    return std::string(MachineRoot()) + "\\" + path;
}

std::string ToolMachine::MakeFolderOfLength(size_t length)
{
    std::string folder = InRoot("");
    // The root's path already ends in a backslash: under "C:" it is 3 bytes, so length 10 adds
    // seven letters, and 3 or less leaves no room for a name.
    if (length <= folder.size()) {
        ADD_FAILURE() << "no folder of " << length << " bytes below " << MachineRoot();
        return folder;
    }
    folder += std::string(length - folder.size(), 'f');
    MakeFolders(folder.c_str());
    return folder;
}

void ToolMachine::RemovePage(LPCSTR pageName)
{
    DeleteFileA(InTool(pageName).c_str());
}

void ToolMachine::MakeShortcut(LPCSTR target)
{
    // A failed assertion leaves only this function; the calling test goes on.
    ASSERT_EQ(1, CreateShortcut(LinkPath().c_str(), "old", target));
}

void ToolMachine::Tick(int boxId, UINT check)
{
    CheckDlgButton(dialog, boxId, check);
}

UINT ToolMachine::Box(int boxId)
{
    return IsDlgButtonChecked(dialog, boxId);
}
