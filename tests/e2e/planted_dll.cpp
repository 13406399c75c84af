// A DLL that tells when it is loaded: copied under a system DLL's name into
// the folder of a program, it leaves a mark beside itself as soon as any
// process loads it, so a test can see that the program took a DLL from its
// own folder. The mark is "<this DLL's path>.loaded" and holds the path of
// the program that loaded it.
#include "platform/win32.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID lpvReserved)
{
    (void)lpvReserved;
    if (fdwReason != DLL_PROCESS_ATTACH)
        return TRUE;
    static const char Suffix[] = ".loaded";
    char mark[MAX_PATH + sizeof(Suffix)], program[MAX_PATH];
    DWORD length = GetModuleFileNameA(hinstDLL, mark, MAX_PATH);
    DWORD programLength = GetModuleFileNameA(NULL, program, MAX_PATH);
    if (length == 0 || length >= MAX_PATH || programLength == 0 || programLength >= MAX_PATH)
        return TRUE;
    lstrcatA(mark, Suffix);
    HANDLE hMark = CreateFileA(mark, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (hMark != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(hMark, program, programLength, &written, NULL);
        CloseHandle(hMark);
    }
    // Stays, as a planted DLL would: a program that took it goes on and
    // shows every other name it took too (Wine complains of each export
    // called that this one lacks).
    return TRUE;
}
