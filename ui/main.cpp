// Entry point of lq_setup.exe: DLLs from System32 only, then the settings dialog; exits with 0.
#include "platform/win32.h"
#include "core/integration_table.h"
#include "core/path_join.h"
#include "res/resource.h"
#include "ui/settings_dialog.h"

HINSTANCE hInst;

// DLLs that the shell, the common controls and COM load by bare name after
// start-up, on the systems that lack SetDefaultDllDirectories. Once loaded
// from System32, a later load by name finds them and looks no further.
static const char *const PreloadedDlls[] = {
    "uxtheme.dll", "dwmapi.dll", "version.dll", "propsys.dll", "cryptbase.dll",
    "userenv.dll", "profapi.dll", "apphelp.dll", "sspicli.dll", "ntmarta.dll",
    "clbcatq.dll", "oleacc.dll",
};

// Started from a download, the tool's folder may hold DLLs named like system
// ones, and Windows looks in the program's folder first for every DLL that
// is not a KnownDLL. From here on only System32 is searched. The imports are
// resolved before this runs; they are all KnownDLLs.
static void RestrictDllSearch(void)
{
    typedef BOOL (WINAPI *SetDefaultDllDirectoriesProc)(DWORD);
    // Windows 8 and later, and Windows 7 with KB2533623.
    // The build says whether to look for it: lq_setup.exe always does; the
    // end-to-end tests build a copy that does not, to run the branch below
    // on a Windows (or Wine) that has the call.
    SetDefaultDllDirectoriesProc setDefaultDllDirectories = NULL;
    if (LQ_LOOK_FOR_DLL_DIRECTORIES)
        setDefaultDllDirectories = (SetDefaultDllDirectoriesProc)(void *)GetProcAddress(
            GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories");
    if (setDefaultDllDirectories != NULL &&
        setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32))
        return;

    // The current directory leaves the search; the program's folder cannot,
    // so what would be looked for there is loaded from System32 first. A
    // DLL loaded by its full path alone would still have its own imports
    // looked for in the program's folder first: with the altered search
    // path they are looked for in System32, beside it.
    SetDllDirectoryA("");
    char path[MAX_PATH];
    UINT length = GetSystemDirectoryA(path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return;
    for (size_t i = 0; i < sizeof(PreloadedDlls) / sizeof(PreloadedDlls[0]); i++) {
        char dll[MAX_PATH];
        // A DLL this Windows does not have is no DLL to plant either.
        if (CopyPath(dll, path) && JoinPath(dll, PreloadedDlls[i]))
            LoadLibraryExA(dll, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
    }
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    // The tool takes nothing from its command line or show state.
    (void)hPrevInstance;
    (void)lpCmdLine;
    (void)nCmdShow;

    hInst = hInstance;
    // Not 932: the dialog, its load pass and OK would write names and
    // paths that mean something else there; the tool says so and stops.
    if (CheckCodePage())
        DialogBoxParamA(hInstance, MAKEINTRESOURCEA(IDD_SETTINGS), NULL, SettingsDlgProc, 0);
    return 0;  // whatever the dialog returned
}

// The process starts here, not in MinGW's start-up code: msvcrt.dll readies
// its own stdio when it loads, and the program has no constructors, atexit
// handlers or imported data to fix up, so that code would only be bytes.
extern "C" void WINAPI WinMainCRTStartup(void)
{
    RestrictDllSearch();
    ExitProcess((UINT)WinMain(GetModuleHandleA(NULL), NULL, GetCommandLineA(), SW_SHOWDEFAULT));
}
