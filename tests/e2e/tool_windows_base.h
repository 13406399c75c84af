// The window room's part that needs nothing else of the driver: starting a
// program and finding the dialog windows it shows. The end-to-end driver's
// window room (tool_windows.h) and the benchmark's driver both use it.
#ifndef LQ_TESTS_E2E_TOOL_WINDOWS_BASE_H
#define LQ_TESTS_E2E_TOOL_WINDOWS_BASE_H

#include "platform/win32.h"

// Starts exe with arguments in currentDirectory; FALSE with GetLastError
// when it could not.
BOOL StartProgram(LPCSTR exe, LPCSTR arguments, LPCSTR currentDirectory, PROCESS_INFORMATION *pi);

// The windows of a dialog program: *hDlg its dialog, the one without an
// owner that has the control mainId, visible or not; *hBox another visible
// dialog window of the process, a message box.
void FindDialogWindows(DWORD processId, int mainId, HWND *hDlg, HWND *hBox);

#endif
