// End-to-end tests of lq_setup.exe: starts the real program, works its
// dialog the way a user does, then reads back what it wrote with the
// platform's own readers. Under Wine one scenario per call; on a Windows
// machine all of them in one go.
//   e2e_driver <lq_setup.exe> <scenario>   one scenario
//   e2e_driver <lq_setup.exe> --all        every scenario, then one summary line
//   e2e_driver --list                      the scenarios' names
#include <stdio.h>

#include "tests/e2e/e2e.h"
#include "tests/e2e/readback.h"
#include "tests/e2e/scenarios.h"

char ToolSource[MAX_PATH];

// The scenarios reset the current user's context-menu entries, Send To
// shortcut and data folder: outside Wine, only on an account that is there
// to be thrown away.
static const char ThrowawayVariable[] = "LQ_E2E_THROWAWAY_ACCOUNT";

BOOL RunningUnderWine(void)
{
    HMODULE hNtdll = GetModuleHandleA("ntdll.dll");
    return hNtdll != NULL && GetProcAddress(hNtdll, "wine_get_version") != NULL;
}

// Runs one scenario from a clean user and says how it went.
static BOOL RunScenario(const Scenario *scenario)
{
    printf("scenario %s\n", scenario->name);
    fflush(stdout);
    Failures = 0;
    ResetUser();
    scenario->run();
    // LQ_E2E_KEEP=1 leaves the scenario's results in place for a look.
    if (!GetEnvironmentVariableA("LQ_E2E_KEEP", NULL, 0))
        ResetUser();
    printf("%s: %d failure%s\n", scenario->name, Failures, Failures == 1 ? "" : "s");
    fflush(stdout);
    return Failures == 0;
}

// What a report from a Windows machine needs besides the results.
static void DescribeMachine(char *text, int size)
{
    typedef LONG (WINAPI *RtlGetVersionProc)(OSVERSIONINFOW *);
    OSVERSIONINFOW version;
    memset(&version, 0, sizeof(version));
    version.dwOSVersionInfoSize = sizeof(version);
    // GetVersionEx answers 6.2 to a program without a manifest; ntdll tells.
    RtlGetVersionProc getVersion =
        (RtlGetVersionProc)(void *)GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlGetVersion");
    if (getVersion)
        getVersion(&version);
    BOOL wow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &wow64);
    HANDLE hToken;
    TOKEN_ELEVATION elevation = { 0 };
    DWORD length = 0;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &hToken)) {
        GetTokenInformation(hToken, TokenElevation, &elevation, sizeof(elevation), &length);
        CloseHandle(hToken);
    }
    snprintf(text, size, "%s %lu.%lu.%lu, %s, code page %u, %selevated",
             RunningUnderWine() ? "Wine as Windows" : "Windows", version.dwMajorVersion,
             version.dwMinorVersion, version.dwBuildNumber, wow64 ? "WOW64" : "no WOW64", GetACP(),
             elevation.TokenIsElevated ? "" : "not ");
}

static int RunAll(void)
{
    char failed[1024] = "";
    int passed = 0;
    for (int i = 0; i < ScenarioCount; i++) {
        if (RunScenario(&Scenarios[i])) {
            passed++;
        } else if (lstrlenA(failed) + lstrlenA(Scenarios[i].name) + 2 < (int)sizeof(failed)) {
            lstrcatA(failed, " ");
            lstrcatA(failed, Scenarios[i].name);
        }
    }
    char machine[256];
    DescribeMachine(machine, sizeof(machine));
    printf("e2e: %d of %d scenarios passed%s%s; %s\n", passed, ScenarioCount,
           failed[0] ? ", failed:" : "", failed, machine);
    return passed == ScenarioCount ? 0 : 1;
}

int main(int argc, char **argv)
{
    if (argc == 2 && !lstrcmpA(argv[1], "--list")) {
        for (int i = 0; i < ScenarioCount; i++)
            printf("%s\n", Scenarios[i].name);
        return 0;
    }
    if (argc != 3) {
        printf("usage: e2e_driver <lq_setup.exe> <scenario> | --all\n"
               "       e2e_driver --list\n");
        return 2;
    }
    if (!RunningUnderWine() && !GetEnvironmentVariableA(ThrowawayVariable, NULL, 0)) {
        printf("This is not Wine. The scenarios delete this account's Lorvi-Q context-menu entries,\n"
               "Send To shortcut and data folder, and change its folders while they run: run them\n"
               "only in a new local account made for the purpose, with %s=1 set.\n",
               ThrowawayVariable);
        return 2;
    }
    if (GetACP() != 932) {
        printf("the ANSI code page is %u; run under a Japanese locale (LC_ALL=ja_JP.UTF-8 under\n"
               "Wine, the system locale Japanese on Windows)\n", GetACP());
        return 2;
    }
    lstrcpynA(ToolSource, argv[1], MAX_PATH);
    if (!lstrcmpA(argv[2], "--all"))
        return RunAll();
    for (int i = 0; i < ScenarioCount; i++) {
        if (!lstrcmpA(argv[2], Scenarios[i].name))
            return RunScenario(&Scenarios[i]) ? 0 : 1;
    }
    printf("no scenario %s\n", argv[2]);
    return 2;
}
