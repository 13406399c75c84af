// The test machine on Windows: a temporary folder of the test's own, and
// the account as the tests found it put back after each test. They write
// the program's own keys and data folder, which an account that has a
// Lorvi-Q set-up of its own would lose: there they refuse to run.
#include "tests/support/machine.h"

#include <stdio.h>
#include <string.h>

#include "core/integration_table.h"
#include "tests/support/dialog_controls.h"

namespace {

char root[MAX_PATH];
HWND window;

// The account's Shell Folders values, as the first test found them: a test
// deletes the whole key, and each one's end writes every value back.
struct SavedValue {
    char name[MAX_PATH];
    DWORD type;
    std::string data;
};
SavedValue savedShellFolders[128];
int savedShellFolderCount;

void SaveShellFolders(void)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, ShellFoldersKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return;
    for (DWORD index = 0; savedShellFolderCount < (int)(sizeof(savedShellFolders) / sizeof(savedShellFolders[0]));
         index++) {
        SavedValue *saved = &savedShellFolders[savedShellFolderCount];
        DWORD nameLength = sizeof(saved->name);
        BYTE data[4 * MAX_PATH];  // a folder path, in bytes, with room to spare
        DWORD dataLength = sizeof(data);
        LONG result = RegEnumValueA(key, index, saved->name, &nameLength, NULL, &saved->type, data, &dataLength);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS)
            continue;
        saved->data.assign((const char *)data, dataLength);
        savedShellFolderCount++;
    }
    RegCloseKey(key);
}

void PutBackShellFolders(void)
{
    MakeRegKey(ShellFoldersKey);
    BOOL sendToSaved = FALSE;
    for (int i = 0; i < savedShellFolderCount; i++)
        sendToSaved = sendToSaved || !lstrcmpiA(savedShellFolders[i].name, SendToValueName);
    HKEY key;
    if (!sendToSaved && RegOpenKeyExA(HKEY_CURRENT_USER, ShellFoldersKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueA(key, SendToValueName);
        RegCloseKey(key);
    }
    for (int i = 0; i < savedShellFolderCount; i++)
        WriteRegValue(ShellFoldersKey, savedShellFolders[i].name, savedShellFolders[i].type, savedShellFolders[i].data);
}

// The account's data folder of the program (%APPDATA%\lorviq).
std::string AccountDataFolder(void)
{
    char appData[MAX_PATH];
    if (!SHGetSpecialFolderPathA(NULL, appData, CSIDL_APPDATA, FALSE))
        return "";
    return JoinForTest(appData, DataFolderName);
}

// Stops the run before its first test where the account has a set-up of
// its own: the tests would delete its context-menu entries and data folder.
void RefuseAnAccountsOwnSetUp(void)
{
    char found[4 * MAX_PATH] = "";
    for (int row = 0; row < MENU_ENTRY_COUNT; row++) {
        if (RegKeyExists(MenuEntryTable[row].keyPath))
            snprintf(found + strlen(found), sizeof(found) - strlen(found), "%sHKEY_CURRENT_USER\\%s",
                     found[0] ? ", " : "", MenuEntryTable[row].keyPath);
    }
    std::string data = AccountDataFolder();
    if (!data.empty() && GetFileAttributesA(data.c_str()) != INVALID_FILE_ATTRIBUTES)
        snprintf(found + strlen(found), sizeof(found) - strlen(found), "%s%s", found[0] ? ", " : "", data.c_str());
    if (!found[0])
        return;
    printf("lq_core_tests: the account has a Lorvi-Q set-up of its own, which the tests would delete: %s. "
           "The run stopped in its first test's set-up. Run them in a new local account made for them, or in Windows Sandbox "
           "(see the kit's instructions)\n", found);
    fflush(stdout);
    ExitProcess(2);
}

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
    if (!saved) {
        RefuseAnAccountsOwnSetUp();
        SaveShellFolders();
    }
    saved = TRUE;
    DeleteProgramKeys();
}

void MachineTearDown(void)
{
    if (window != NULL)
        DestroyWindow(window);
    window = NULL;
    DeleteProgramKeys();
    PutBackShellFolders();
    // The account had none (RefuseAnAccountsOwnSetUp): the tests made it.
    std::string data = AccountDataFolder();
    if (!data.empty()) {
        DeleteFolderTree(data.c_str());
        DeleteFileA(data.c_str());
    }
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
