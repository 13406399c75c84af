// The settings dialog: hands its opening and the user's confirmation to the
// settings passes; the check boxes toggle by themselves.
#include "platform/win32.h"
#include "core/integration_table.h"
#include "res/resource.h"
#include "ui/settings_dialog.h"

INT_PTR CALLBACK SettingsDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;

    switch (message) {
    case WM_INITDIALOG: {
        // Only the big icon is set; the caption shows it scaled down.
        HICON hIcon = LoadIconA(hInst, MAKEINTRESOURCEA(IDI_APP));
        SendMessageA(hDlg, WM_SETICON, ICON_BIG, (LPARAM)hIcon);
        LoadSettings(hDlg);
        return TRUE;  // focus goes to the first tab stop, box IDC_VIEW_IMAGE
    }

    case WM_COMMAND:
        // The notification code in the high word is not looked at.
        switch (LOWORD(wParam)) {
        case IDOK:
            ApplySettings(hDlg, 1);
            EndDialog(hDlg, IDOK);
            return TRUE;
        case IDCANCEL:  // also Escape and the close box
            EndDialog(hDlg, IDCANCEL);
            return TRUE;
        }
        return FALSE;  // a box's click: it toggles itself
    }
    return FALSE;
}
