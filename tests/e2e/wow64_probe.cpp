// Says which Windows the end-to-end tests ran on: starts lq_setup.exe
// suspended and asks IsWow64Process about it (ended before it runs a line),
// then checks the two registry facts the tool leans on under WOW64.
// usage: wow64_probe.exe <path of lq_setup.exe> wow64|native
#include "tests/e2e/e2e.h"

#include <stdio.h>
#include <string.h>

static const char *YesNo(BOOL value)
{
    return value ? "TRUE" : "FALSE";
}

// IsWow64Process for the real tool, not only for this probe.
static void CheckTool(LPCSTR exe, BOOL expectWow64)
{
    char commandLine[MAX_PATH + 2];  // the quoted path
    if (lstrlenA(exe) + 2 >= (int)sizeof commandLine) {
        Fail(LQ_HERE, "path too long: %s", exe);
        return;
    }
    wsprintfA(commandLine, "\"%s\"", exe);
    STARTUPINFOA si;
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    if (!CreateProcessA(exe, commandLine, NULL, NULL, FALSE, CREATE_SUSPENDED, NULL, NULL, &si, &pi)) {
        Fail(LQ_HERE, "cannot start %s: error %lu", exe, GetLastError());
        return;
    }
    BOOL wow64 = (BOOL)0xdeadbeef;
    BOOL asked = IsWow64Process(pi.hProcess, &wow64);
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT(asked, "IsWow64Process failed for lq_setup.exe: error %lu", GetLastError());
    printf("- lq_setup.exe: IsWow64Process %s\n", YesNo(wow64));
    EXPECT(wow64 == expectWow64, "lq_setup.exe: IsWow64Process gave %s, expected %s",
           YesNo(wow64), YesNo(expectWow64));

    BOOL self = (BOOL)0xdeadbeef;
    EXPECT(IsWow64Process(GetCurrentProcess(), &self) && self == expectWow64,
           "the probe: IsWow64Process gave %s, expected %s", YesNo(self), YesNo(expectWow64));

    // Only 64-bit Windows has a folder of 32-bit system files.
    char folder[MAX_PATH];
    UINT length = GetSystemWow64DirectoryA(folder, MAX_PATH);
    if (expectWow64) {
        EXPECT(length > 0 && length < MAX_PATH, "no syswow64 folder: error %lu", GetLastError());
        if (length > 0 && length < MAX_PATH)
            printf("- 32-bit system folder: %s\n", folder);
    } else {
        EXPECT(length == 0, "a syswow64 folder on 32-bit Windows: %.*s", (int)length, folder);
    }
}

// The dialog's font comes from FontSubstitutes as the tool sees it: through
// the 32-bit view of HKLM\Software, and in the 64-bit one for the rest.
static void CheckFont(REGSAM view, const char *viewName)
{
    static const char Key[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes";
    static const char Name[] = "ＭＳ Ｐゴシック";
    static const char Expected[] = "IPAPGothic";
    HKEY key;
    LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, Key, 0, KEY_QUERY_VALUE | view, &key);
    if (rc != ERROR_SUCCESS) {
        Fail(LQ_HERE, "%s view: cannot open HKLM\\%s: error %ld", viewName, Key, rc);
        return;
    }
    char value[64];
    memset(value, 0xbd, sizeof value);
    DWORD size = sizeof value - 1;  // room for a NUL the data may lack
    DWORD type = 0xdeadbeef;
    rc = RegQueryValueExA(key, Name, NULL, &type, (BYTE *)value, &size);
    RegCloseKey(key);
    if (rc == ERROR_SUCCESS)
        value[size] = '\0';
    EXPECT(rc == ERROR_SUCCESS && type == REG_SZ && !lstrcmpA(value, Expected),
           "%s view: font substitute is %s (rc %ld, type %lu), expected %s",
           viewName, rc == ERROR_SUCCESS ? value : "missing", rc, type, Expected);
}

// What the 32-bit tool writes under HKCU\Software is what 64-bit programs
// (Internet Explorer there) read: that part of HKCU is not redirected.
static void CheckUserKeysShared()
{
    static const char Key[] = "Software\\lq_setup wow64 probe";
    HKEY key;
    LONG rc = RegCreateKeyExA(HKEY_CURRENT_USER, Key, 0, NULL, 0, KEY_SET_VALUE | KEY_WOW64_32KEY,
                              NULL, &key, NULL);
    if (rc != ERROR_SUCCESS) {
        Fail(LQ_HERE, "cannot create HKCU\\%s in the 32-bit view: error %ld", Key, rc);
        return;
    }
    DWORD written = 0x5a5a1234;
    rc = RegSetValueExA(key, "written", 0, REG_DWORD, (const BYTE *)&written, sizeof written);
    RegCloseKey(key);
    EXPECT(rc == ERROR_SUCCESS, "cannot write under HKCU\\%s: error %ld", Key, rc);

    DWORD read = 0xdeadbeef, size = sizeof read;
    rc = RegOpenKeyExA(HKEY_CURRENT_USER, Key, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key);
    if (rc == ERROR_SUCCESS) {
        rc = RegQueryValueExA(key, "written", NULL, NULL, (BYTE *)&read, &size);
        RegCloseKey(key);
    }
    EXPECT(rc == ERROR_SUCCESS && read == written,
           "HKCU\\%s written in the 32-bit view reads %#lx in the 64-bit view (rc %ld)", Key, read, rc);
    RegDeleteKeyA(HKEY_CURRENT_USER, Key);
}

int main(int argc, char **argv)
{
    if (argc != 3 || (lstrcmpA(argv[2], "wow64") && lstrcmpA(argv[2], "native"))) {
        printf("usage: wow64_probe.exe <lq_setup.exe> wow64|native\n");
        return 2;
    }
    BOOL expectWow64 = !lstrcmpA(argv[2], "wow64");
    printf("- expecting %s\n", expectWow64 ? "64-bit Windows (WOW64)" : "32-bit Windows");
    CheckTool(argv[1], expectWow64);
    CheckFont(KEY_WOW64_32KEY, "32-bit");
    CheckFont(0, "the tool's own");
    CheckFont(KEY_WOW64_64KEY, "64-bit");
    CheckUserKeysShared();
    printf(Failures ? "FAILED: %d\n" : "passed\n", Failures);
    return Failures ? 1 : 0;
}
