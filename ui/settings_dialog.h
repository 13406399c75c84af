// The settings dialog and the one global it shares with the entry point.
#ifndef LQ_UI_SETTINGS_DIALOG_H
#define LQ_UI_SETTINGS_DIALOG_H

#include "platform/win32.h"

// Set by WinMain, read when the dialog loads its icon.
extern HINSTANCE hInst;

// Dialog procedure of template IDD_SETTINGS, a DLGPROC: it returns TRUE
// for a message it handled, FALSE otherwise.
INT_PTR CALLBACK SettingsDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

#endif
