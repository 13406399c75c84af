// The test machine on Windows: a temporary folder of the test's own, and
// the registry as the program leaves it put back after each test.
#include "tests/support/machine.h"

#include <stdio.h>
#include <string.h>

#include "core/integration_table.h"
#include "tests/support/dialog_controls.h"

namespace {

char root[MAX_PATH];
HWND window;
RegRead savedSendTo;

void DeleteProgramKeys(void)
{
    for (int row = 0; row < MENU_ENTRY_COUNT; row++)
        DeleteRegTree(MenuEntryTable[row].keyPath);
}

}  // namespace

void MachineSetUp(void)
{
    // The same folder every time, so that paths a test took before a
    // SetUp of its own still point into it.
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    snprintf(root, sizeof(root), "%slqt%lu", temp, GetCurrentProcessId());
    DeleteFolderTree(root);
    CreateDirectoryA(root, NULL);
    static BOOL saved = FALSE;
    if (!saved)
        savedSendTo = ReadRegValue(ShellFoldersKey, SendToValueName);
    saved = TRUE;
    DeleteProgramKeys();
}

void MachineTearDown(void)
{
    if (window != NULL)
        DestroyWindow(window);
    window = NULL;
    DeleteProgramKeys();
    if (savedSendTo.exists)
        WriteRegValue(ShellFoldersKey, SendToValueName, savedSendTo.type, savedSendTo.data);
    else
        MakeRegKey(ShellFoldersKey);
    // A folder that is the current directory can't be removed.
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    SetCurrentDirectoryA(temp);
    DeleteFolderTree(root);
}

const char *MachineRoot(void)
{
    return root;
}

HWND MachineCreateDialog(void)
{
    // Any parent will do: the dialog calls find controls by their ids.
    if (window != NULL)
        DestroyWindow(window);
    window = CreateWindowExA(0, "STATIC", "test", WS_OVERLAPPED, 0, 0, 200, 100,
                             NULL, NULL, GetModuleHandleA(NULL), NULL);
    for (const TestControl &c : DialogControls) {
        DWORD style = c.kind == CONTROL_BOX ? BS_AUTOCHECKBOX
                      : c.kind == CONTROL_DEFAULT_BUTTON ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        CreateWindowExA(0, "BUTTON", "", WS_CHILD | style, 0, 0, 50, 10, window,
                        (HMENU)(INT_PTR)c.id, GetModuleHandleA(NULL), NULL);
    }
    return window;
}

BOOL MachineUseCodePage(UINT codePage)
{
    return GetACP() == codePage;
}

void MachineGiveShortName(LPCSTR, LPCSTR)
{
}

RegRead StoredRegValue(LPCSTR keyPath, LPCSTR valueName)
{
    return ReadRegValue(keyPath, valueName);
}

void MachineSetAppData(LPCSTR, LPSTR actual)
{
    SHGetSpecialFolderPathA(NULL, actual, CSIDL_APPDATA, FALSE);
}
