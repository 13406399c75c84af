// The window room's part that needs nothing else of the driver: starting a
// program and finding the dialog windows it shows.
#include "tests/e2e/tool_windows_base.h"

#include <string.h>

#include "tests/support/expected_texts.h"

struct FindContext {
    DWORD processId;
    int mainId;
    HWND hDlg;
    HWND hBox;
};

static BOOL CALLBACK FindDialogWindow(HWND hWnd, LPARAM lParam)
{
    FindContext *context = (FindContext *)lParam;
    DWORD processId = 0;
    GetWindowThreadProcessId(hWnd, &processId);
    char className[64];
    if (processId != context->processId || !GetClassNameA(hWnd, className, sizeof(className)) ||
        lstrcmpA(className, ExpectedDialogClass))
        return TRUE;
    // A message box has an OK button too, but belongs to the dialog that
    // showed it; one shown before the dialog lacks the dialog's own boxes.
    if (GetDlgItem(hWnd, context->mainId) && GetWindow(hWnd, GW_OWNER) == NULL)
        context->hDlg = hWnd;
    else if (IsWindowVisible(hWnd))
        context->hBox = hWnd;
    return TRUE;
}

void FindDialogWindows(DWORD processId, int mainId, HWND *hDlg, HWND *hBox)
{
    FindContext context = { processId, mainId, NULL, NULL };
    EnumWindows(FindDialogWindow, (LPARAM)&context);
    *hDlg = context.hDlg;
    *hBox = context.hBox;
}

BOOL StartProgram(LPCSTR exe, LPCSTR arguments, LPCSTR currentDirectory, PROCESS_INFORMATION *pi)
{
    char commandLine[2 * MAX_PATH];
    if (lstrlenA(exe) + lstrlenA(arguments) + 4 > (int)sizeof(commandLine))
        return FALSE;
    wsprintfA(commandLine, "\"%s\"%s%s", exe, arguments[0] ? " " : "", arguments);
    STARTUPINFOA si;
    memset(&si, 0, sizeof(si));
    si.cb = sizeof(si);
    memset(pi, 0, sizeof(*pi));
    return CreateProcessA(exe, commandLine, NULL, NULL, FALSE, 0, NULL, currentDirectory, &si, pi);
}
