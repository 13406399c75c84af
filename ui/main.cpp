// Entry point of lq_setup.exe: runs the settings dialog and exits with 0.
#include "platform/win32.h"
#include "res/resource.h"
#include "ui/settings_dialog.h"

HINSTANCE hInst;

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    // The tool takes nothing from its command line or show state.
    (void)hPrevInstance;
    (void)lpCmdLine;
    (void)nCmdShow;

    hInst = hInstance;
    DialogBoxParamA(hInstance, MAKEINTRESOURCEA(IDD_SETTINGS), NULL, SettingsDlgProc, 0);
    return 0;  // whatever the dialog returned
}

// The process starts here, not in MinGW's start-up code: msvcrt.dll readies
// its own stdio when it loads, and the program has no constructors, atexit
// handlers or imported data to fix up, so that code would only be bytes.
extern "C" void WINAPI WinMainCRTStartup(void)
{
    ExitProcess((UINT)WinMain(GetModuleHandleA(NULL), NULL, GetCommandLineA(), SW_SHOWDEFAULT));
}
