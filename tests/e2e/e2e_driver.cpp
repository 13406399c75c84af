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
#include "tests/support/machine.h"

char ToolSource[MAX_PATH];

// How long the driver waits for the tool to show a window, to handle a
// message and to end. A limit ends only a wait that goes wrong, so a long
// one costs a passing run nothing. Under Wine a cold start takes seconds:
// 20 s. On Windows the slowest step is the tool looking, before its dialog
// comes up, at a Send To folder on a server that is not there
// (send_to_on_a_server_that_is_down): Windows gives up on the name through
// DNS, LLMNR and NetBIOS and on the connection through SMB and WebDAV, tens
// of seconds in all; the virus checker reads each new copy of the exe at its
// first start too. 2 minutes there.
enum { WINE_WAIT_LIMIT = 20000, WINDOWS_WAIT_LIMIT = 120000 };
DWORD WaitLimit = WINE_WAIT_LIMIT;

// The scenarios reset the current user's context-menu entries, Send To
// shortcut and data folder: outside Wine, only on an account that is there
// to be thrown away.
static const char ThrowawayVariable[] = "LQ_E2E_THROWAWAY_ACCOUNT";

BOOL RunningUnderWine(void)
{
    HMODULE hNtdll = GetModuleHandleA("ntdll.dll");
    return hNtdll != NULL && GetProcAddress(hNtdll, "wine_get_version") != NULL;
}

// Whether the driver runs with an elevated token; FALSE when the token
// can't be asked.
static BOOL QueryElevation(BOOL *elevated)
{
    HANDLE hToken;
    TOKEN_ELEVATION elevation = { 0 };
    DWORD length = 0;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &hToken))
        return FALSE;
    BOOL asked = GetTokenInformation(hToken, TokenElevation, &elevation, sizeof(elevation), &length);
    CloseHandle(hToken);
    *elevated = elevation.TokenIsElevated != 0;
    return asked;
}

// --- What a run needs before its first scenario ------------------------------

// Each check says what it found in detail and returns whether it is met.
static BOOL CodePageIs932(char *detail, int size)
{
    snprintf(detail, size, "GetACP gives %u", GetACP());
    return GetACP() == 932;
}

// The context-menu entries hold 8.3 paths: a folder made in the test root
// must get a short name of its own. It is made and removed here, and the
// test root with it if this made it.
static BOOL ShortNamesOnTestDrive(char *detail, int size)
{
    char probe[MAX_PATH], shortPath[MAX_PATH];
    lstrcpynA(probe, JoinForTest(TestRoot, "short name probe").c_str(), MAX_PATH);
    BOOL madeRoot = !IsFolder(TestRoot);
    MakeFolders(probe);
    DWORD error = GetLastError();
    if (!IsFolder(probe)) {
        snprintf(detail, size, "cannot make %s (error %lu)", probe, error);
        return FALSE;
    }
    DWORD length = GetShortPathNameA(probe, shortPath, MAX_PATH);
    error = GetLastError();
    BOOL met = length > 0 && length < MAX_PATH &&
               lstrcmpiA(PathFindFileNameA(shortPath), PathFindFileNameA(probe)) != 0;
    if (length == 0 || length >= MAX_PATH)
        snprintf(detail, size, "no short form of %s (error %lu)", probe, error);
    else
        snprintf(detail, size, "%s is %s", probe, shortPath);
    RemoveDirectoryA(probe);
    if (madeRoot)
        RemoveDirectoryA(TestRoot);
    return met;
}

static BOOL NotElevated(char *detail, int size)
{
    BOOL elevated = FALSE;
    if (!QueryElevation(&elevated)) {
        snprintf(detail, size, "the token would not say (error %lu)", GetLastError());
        return FALSE;
    }
    snprintf(detail, size, "TokenElevation says %d", elevated);
    return !elevated;
}

static BOOL ThrowawayAccount(char *detail, int size)
{
    char value[16] = "";
    DWORD length = GetEnvironmentVariableA(ThrowawayVariable, value, sizeof(value));
    if (length == 0)
        snprintf(detail, size, "not set");
    else
        snprintf(detail, size, "set to %s", length < sizeof(value) ? value : "a longer text");
    return length < sizeof(value) && !lstrcmpA(value, "1");
}

struct Precondition {
    const char *what;
    BOOL (*met)(char *detail, int size);
    // Why it is not asked under Wine, or NULL when it is.
    const char *notUnderWine;
    const char *remedy;
};

static const Precondition Preconditions[] = {
    { "the ANSI code page is 932", CodePageIs932, NULL,
      "set the system locale to Japanese, with the UTF-8 beta option off, and restart "
      "(under Wine: LC_ALL=ja_JP.UTF-8)" },
    { "folders made on C: get 8.3 names", ShortNamesOnTestDrive, NULL,
      "fsutil 8dot3name query C: tells; an administrator turns them on for every volume with "
      "fsutil 8dot3name set 0, for folders made from then on" },
    { "the driver is not elevated", NotElevated, "Wine runs every program elevated",
      "start it from a command prompt opened without \"Run as administrator\" (管理者として実行)" },
    { "LQ_E2E_THROWAWAY_ACCOUNT=1", ThrowawayAccount, "the account is the Wine prefix's, made for the tests",
      "the scenarios delete this account's Lorvi-Q context-menu entries, Send To shortcut and "
      "data folder, and change its folders while they run: run them only in a new local "
      "account made for the purpose, with LQ_E2E_THROWAWAY_ACCOUNT=1 set" },
};
static const int PreconditionCount = sizeof(Preconditions) / sizeof(Preconditions[0]);

// Says of each precondition whether it is met, one line each; FALSE when
// any is missing.
static BOOL CheckPreconditions(void)
{
    BOOL wine = RunningUnderWine();
    int missing = 0;
    for (int i = 0; i < PreconditionCount; i++) {
        const Precondition *precondition = &Preconditions[i];
        char detail[2 * MAX_PATH + 64] = "";
        if (wine && precondition->notUnderWine) {
            printf("precondition not asked under Wine: %s (%s)\n", precondition->what,
                   precondition->notUnderWine);
        } else if (precondition->met(detail, sizeof(detail))) {
            printf("precondition met: %s (%s)\n", precondition->what, detail);
        } else {
            printf("precondition missing: %s (%s): %s\n", precondition->what, detail, precondition->remedy);
            missing++;
        }
    }
    if (missing)
        printf("e2e: %d precondition%s missing; no scenario was run\n", missing, missing == 1 ? "" : "s");
    fflush(stdout);
    return missing == 0;
}

// Runs one scenario from a clean user and says how it went.
static BOOL RunScenario(const Scenario *scenario)
{
    printf("scenario %s\n", scenario->name);
    fflush(stdout);
    Failures = 0;
    RecordUserFolders();
    ResetUser();
    scenario->run();
    // LQ_E2E_KEEP=1 leaves the scenario's results in place for a look.
    if (!GetEnvironmentVariableA("LQ_E2E_KEEP", NULL, 0))
        ResetUser();
    PutBackUserFolders(FALSE);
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
    BOOL elevated = FALSE;
    BOOL asked = QueryElevation(&elevated);
    snprintf(text, size, "%s %lu.%lu.%lu, %s, code page %u, %s",
             RunningUnderWine() ? "Wine as Windows" : "Windows", version.dwMajorVersion,
             version.dwMinorVersion, version.dwBuildNumber, wow64 ? "WOW64" : "no WOW64", GetACP(),
             !asked ? "elevation unknown" : elevated ? "elevated" : "not elevated");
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
    const Scenario *scenario = NULL;
    for (int i = 0; i < ScenarioCount; i++) {
        if (!lstrcmpA(argv[2], Scenarios[i].name))
            scenario = &Scenarios[i];
    }
    if (!scenario && lstrcmpA(argv[2], "--all")) {
        printf("no scenario %s\n", argv[2]);
        return 2;
    }
    lstrcpynA(ToolSource, argv[1], MAX_PATH);
    if (!RunningUnderWine())
        WaitLimit = WINDOWS_WAIT_LIMIT;
    // What a run of ours cut short left redirected goes back first,
    // whatever else this machine lacks.
    PutBackUserFolders(TRUE);
    if (!CheckPreconditions())
        return 2;
    if (!scenario)
        return RunAll();
    return RunScenario(scenario) ? 0 : 1;
}
