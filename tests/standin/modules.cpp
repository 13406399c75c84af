// Stand-in modules and process: the program's own module and kernel32.dll,
// the DLL search calls (which load nothing), the system folder, the exit.
#include <string.h>

#include "tests/standin/internal.h"

struct HINSTANCE__ {
    const char *name;
};

namespace {

HINSTANCE__ program = { "the program" };
HINSTANCE__ kernel32 = { "kernel32.dll" };
HINSTANCE__ loaded = { "a loaded DLL" };

// Windows 8 and later, and Windows 7 with KB2533623; the stand-in names it
// nowhere else, as a program built for Windows 7 cannot.
BOOL WINAPI SetDefaultDllDirectories(DWORD DirectoryFlags)
{
    StandinCall asked = StandinCallNamed("SetDefaultDllDirectories");
    asked.DirectoryFlags = DirectoryFlags;
    DWORD error;
    if (StandinStartCall(asked, ERROR_INVALID_PARAMETER, &error)) {
        StandinSetError(error);
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HMODULE GetModuleHandleA(LPCSTR lpModuleName)
{
    StandinCall asked = StandinCallNamed("GetModuleHandleA");
    asked.lpModuleName = StandinText(lpModuleName);
    DWORD error;
    if (StandinStartCall(asked, ERROR_MOD_NOT_FOUND, &error)) {
        StandinSetError(error);
        return NULL;
    }
    if (lpModuleName == NULL)
        return &program;
    // Without an extension the name is that of a ".dll".
    if (StandinNamesEqual(lpModuleName, "kernel32.dll") || StandinNamesEqual(lpModuleName, "kernel32"))
        return &kernel32;
    StandinSetError(ERROR_MOD_NOT_FOUND);
    return NULL;
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    StandinCall asked = StandinCallNamed("GetProcAddress");
    asked.hModule = hModule;
    asked.lpProcName = StandinText(lpProcName);
    DWORD error;
    if (StandinStartCall(asked, ERROR_PROC_NOT_FOUND, &error)) {
        StandinSetError(error);
        return NULL;
    }
    // Names are exact here: export names are compared with case.
    if (hModule == &kernel32 && lpProcName != NULL &&
        strcmp(lpProcName, "SetDefaultDllDirectories") == 0)
        return (FARPROC)(void *)SetDefaultDllDirectories;
    StandinSetError(ERROR_PROC_NOT_FOUND);
    return NULL;
}

BOOL SetDllDirectoryA(LPCSTR lpPathName)
{
    StandinCall asked = StandinCallNamed("SetDllDirectoryA");
    // NULL puts the current directory back into the search, "" takes it out.
    asked.lpPathName = lpPathName != NULL ? lpPathName : "<NULL>";
    DWORD error;
    if (StandinStartCall(asked, ERROR_INVALID_PARAMETER, &error)) {
        StandinSetError(error);
        return FALSE;
    }
    return TRUE;
}

UINT GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize)
{
    StandinCall asked = StandinCallNamed("GetSystemDirectoryA");
    asked.uSize = uSize;
    DWORD error;
    if (StandinStartCall(asked, ERROR_ACCESS_DENIED, &error, { { lpBuffer, uSize } })) {
        StandinSetError(error);
        return 0;
    }
    const std::string &folder = StandinSystemDirectory;
    if (folder.size() + 1 > uSize) {
        StandinPoison(lpBuffer, uSize);
        return (UINT)folder.size() + 1;
    }
    memcpy(lpBuffer, folder.c_str(), folder.size() + 1);
    return (UINT)folder.size();
}

HMODULE LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags)
{
    StandinCall asked = StandinCallNamed("LoadLibraryExA");
    asked.lpLibFileName = StandinText(lpLibFileName);
    asked.hFile = hFile;
    asked.dwFlags = dwFlags;
    DWORD error;
    if (StandinStartCall(asked, ERROR_MOD_NOT_FOUND, &error)) {
        StandinSetError(error);
        return NULL;
    }
    return &loaded;
}

LPSTR GetCommandLineA(void)
{
    StandinStartCall(StandinCallNamed("GetCommandLineA"), 0, NULL);
    static char commandLine[MAX_PATH + 2];
    commandLine[0] = '\0';
    snprintf(commandLine, sizeof commandLine, "\"%s\"", StandinModuleFileName.c_str());
    return commandLine;
}

void ExitProcess(UINT uExitCode)
{
    StandinCall asked = StandinCallNamed("ExitProcess");
    asked.uExitCode = uExitCode;
    StandinStartCall(asked, 0, NULL);
}
