// The benchmark's baseline: the least a Win32 dialog program does, an empty
// modal dialog that ends on OK, built exactly as lq_setup.exe is. Built
// with BASELINE_MESSAGE it also shows a message box on OK, as lq_setup
// shows its outcome: the reference that prices that box alone.
#include <windows.h>

#include "baseline_rc.h"

static INT_PTR CALLBACK BaselineDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;

    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
#ifdef BASELINE_MESSAGE
            if (LOWORD(wParam) == IDOK)
                MessageBoxA(hDlg, "OK", "baseline", MB_OK | MB_ICONINFORMATION);
#endif
            EndDialog(hDlg, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    (void)hPrevInstance;
    (void)lpCmdLine;
    (void)nCmdShow;

    DialogBoxParamA(hInstance, MAKEINTRESOURCEA(IDD_BASELINE), NULL, BaselineDlgProc, 0);
    return 0;
}

// Started as lq_setup.exe is, without MinGW's start-up code.
extern "C" void WINAPI WinMainCRTStartup(void)
{
    ExitProcess((UINT)WinMain(GetModuleHandleA(NULL), NULL, GetCommandLineA(), SW_SHOWDEFAULT));
}
