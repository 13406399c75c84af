// The settings dialog and the one global it shares with the entry point.
#ifndef LQ_UI_SETTINGS_DIALOG_H
#define LQ_UI_SETTINGS_DIALOG_H

#include "platform/win32.h"

// Set by WinMain, read when the dialog loads its icon.
extern HINSTANCE hInst;

// Dialog procedure of template IDD_SETTINGS. BOOL is the 32-bit INT_PTR,
// so this is a DLGPROC as it stands.
BOOL CALLBACK SettingsDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

#endif
