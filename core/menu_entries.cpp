// The Internet Explorer context-menu entries of the integration table.
#include "core/integration_table.h"
#include "core/path_join.h"

static UINT GetBoxCheck(HWND hDlg, int boxId)
{
    return (UINT)SendMessageA(GetDlgItem(hDlg, boxId), BM_GETCHECK, 0, 0);
}

static void SetBoxCheck(HWND hDlg, int boxId, UINT check)
{
    SendMessageA(GetDlgItem(hDlg, boxId), BM_SETCHECK, check, 0);
}

void ScanMenuEntries(HWND hDlg, PassOutcome *outcome)
{
    for (int row = 0; row < MENU_ENTRY_COUNT; row++) {
        HKEY key;
        // Only the key's existence counts; its values are not read.
        LONG opened = RegOpenKeyExA(HKEY_CURRENT_USER, MenuEntryTable[row].keyPath,
                                    0, KEY_READ, &key);
        if (opened == ERROR_SUCCESS) {
            SetBoxCheck(hDlg, MenuEntryBoxId(row), BST_CHECKED);
            RegCloseKey(key);
        } else if (opened != ERROR_FILE_NOT_FOUND) {
            outcome->unseen |= UNSEEN_ROW(row);
        }
    }
}

// Writes the page path and the context mask into an open entry key.
static BOOL WriteMenuEntryValues(HKEY key, LPCSTR pagePath, DWORD contextMask)
{
    // REG_SZ must count the terminating zero, or readers may run past it.
    BYTE contexts = (BYTE)(contextMask & 0xFF);
    LONG pageResult = RegSetValueExA(key, NULL, 0, REG_SZ, (const BYTE *)pagePath,
                                     (DWORD)lstrlenA(pagePath) + 1);
    LONG contextsResult = RegSetValueExA(key, "contexts", 0, REG_BINARY,
                                         &contexts, 1);
    return pageResult == ERROR_SUCCESS && contextsResult == ERROR_SUCCESS;
}

int ApplyMenuEntries(HWND hDlg, LPCSTR toolFolder, PassOutcome *outcome)
{
    int result = 1;

    for (int row = 0; row < MENU_ENTRY_COUNT; row++) {
        const MenuEntry *entry = &MenuEntryTable[row];
        int boxId = MenuEntryBoxId(row);
        if (outcome->unseen & UNSEEN_ROW(row))
            continue;

        if (GetBoxCheck(hDlg, boxId) != BST_CHECKED) {
            LONG deleted = RegDeleteKeyA(HKEY_CURRENT_USER, entry->keyPath);
            if (deleted != ERROR_SUCCESS && deleted != ERROR_FILE_NOT_FOUND)
                outcome->writeFailed = TRUE;
            continue;
        }

        // The page is looked for before the key is touched: a missing page
        // clears the choice and leaves an existing key as it was.
        char pagePath[MAX_PATH];
        if (!CopyPath(pagePath, toolFolder) ||
            !JoinPath(pagePath, entry->pageName) || !PathFileExistsA(pagePath)) {
            result = 0;
            outcome->notFound = TRUE;
            SetBoxCheck(hDlg, boxId, BST_UNCHECKED);
            continue;
        }

        HKEY key;
        DWORD disposition = 0;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, entry->keyPath, 0, NULL,
                            REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL,
                            &key, &disposition) != ERROR_SUCCESS) {
            outcome->writeFailed = TRUE;
            continue;
        }
        BOOL written = WriteMenuEntryValues(key, pagePath, entry->contextMask);
        RegCloseKey(key);
        if (!written) {
            outcome->writeFailed = TRUE;
            // A key this pass just made but could not fill would be a menu
            // entry without a page, so it goes again.
            if (disposition == REG_CREATED_NEW_KEY)
                RegDeleteKeyA(HKEY_CURRENT_USER, entry->keyPath);
        }
    }
    return result;
}
