// End-to-end tests of lq_setup.exe: starts the real program, works its
// dialog the way a user does, then reads back what it wrote with the
// platform's own readers. Under Wine one scenario per call; on a Windows
// machine all of them in one go.
//   e2e_driver <lq_setup.exe> <scenario>        one scenario
//   e2e_driver <lq_setup.exe> <scenario>...     those scenarios, then one summary line
//   e2e_driver <lq_setup.exe> --all             every scenario, then one summary line
//   e2e_driver --list                           the scenarios' names
//   e2e_driver --help                           this usage
// --disposable-windows first: the run is in Windows Sandbox or on a hosted
// runner, where the one account is an administrator (see NotElevated).
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "tests/e2e/account.h"
#include "tests/e2e/e2e.h"
#include "tests/e2e/fixtures.h"
#include "tests/e2e/readback.h"
#include "tests/e2e/scenarios.h"
#include "tests/support/machine.h"

char ToolSource[MAX_PATH];

// How long the driver waits for the tool to show a window, to handle a
// message and to end. A limit ends only a wait that goes wrong, so a long
// one costs a passing run nothing. Under Wine a cold start takes seconds,
// and many more on a machine kept busy by other work: 60 s. On Windows the virus checker reads each new copy of the exe at its
// first start, and the tool may look at a Send To folder on a share that
// does not answer (send_to_share_out_of_reach): 2 minutes there.
enum { WINE_WAIT_LIMIT = 60000, WINDOWS_WAIT_LIMIT = 120000 };
DWORD WaitLimit = WINE_WAIT_LIMIT;

BOOL TimeIsUp(DWORD started, DWORD limit)
{
    return GetTickCount() - started >= limit;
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
    *elevated = elevation.TokenIsElevated != 0 || Seam("elevated");
    return asked;
}

// The ANSI code page a program gets without a code page in its manifest.
// Windows keeps it in the registry (65001 with the UTF-8 beta option);
// Wine gives each process the one of the locale it was started with and
// leaves there the one the prefix was made with, so its system locale tells.
UINT SystemCodePage(void)
{
    char text[16] = "";
    DWORD length = sizeof(text) - 1;
    HKEY hKey;
    if (!RunningUnderWine() &&
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage", 0,
                      KEY_QUERY_VALUE, &hKey) == ERROR_SUCCESS) {
        if (RegQueryValueExA(hKey, "ACP", NULL, NULL, (BYTE *)text, &length) != ERROR_SUCCESS)
            text[0] = '\0';
        RegCloseKey(hKey);
    }
    if (!text[0])
        GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, text, sizeof(text));
    return (UINT)atoi(text);
}

// --- What a run needs before its first scenario ------------------------------

// Each check says what it found in detail and returns whether it is met.
// The manifest asks for 932 by the locale's name, which Windows 11 honours
// on any system locale; Windows 10 ignores it.
static BOOL CodePageIs932(char *detail, int size)
{
    snprintf(detail, size, "GetACP gives %u, the system's code page is %u", GetACP(), SystemCodePage());
    return GetACP() == 932;
}

// The context-menu entries hold 8.3 paths: a folder made in the working
// folder must get a short name of its own. It is made and removed here.
// (Wine makes short names everywhere; its seam probes with a name that is
// one already.)
static BOOL ShortNamesOnTestDrive(char *detail, int size)
{
    char probe[MAX_PATH], shortPath[MAX_PATH];
    lstrcpynA(probe, JoinForTest(TestRoot, Seam("no-short-names") ? "probe" : "short name probe").c_str(), MAX_PATH);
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
    return met;
}

// Given --disposable-windows: the run is in a Windows thrown away after it,
// whose one account is an administrator, so an elevated token is all it has.
static BOOL disposableAsked;

// Which Windows thrown away after the run this is, or NULL: Windows Sandbox
// runs everything as WDAGUtilityAccount, an account every other Windows 10
// and 11 keeps disabled; a runner hosted by GitHub Actions says so in its
// documented variables (a self-hosted one says "self-hosted").
static const char *DisposableWindows(void)
{
    char user[64], actions[8], runner[32];
    DWORD length = sizeof(user);
    if (GetUserNameA(user, &length) && !lstrcmpiA(user, "WDAGUtilityAccount"))
        return "Windows Sandbox, account WDAGUtilityAccount";
    DWORD actionsLength = GetEnvironmentVariableA("GITHUB_ACTIONS", actions, sizeof(actions));
    DWORD runnerLength = GetEnvironmentVariableA("RUNNER_ENVIRONMENT", runner, sizeof(runner));
    if (actionsLength > 0 && actionsLength < sizeof(actions) && !lstrcmpA(actions, "true") &&
        runnerLength > 0 && runnerLength < sizeof(runner) && !lstrcmpA(runner, "github-hosted"))
        return "a runner hosted by GitHub Actions";
    return NULL;
}

// Elevated, the driver would test an administrator's run, and a standard
// user who typed an administrator's password would have it work in that
// other account. Only a Windows thrown away after the run, asked for by
// --disposable-windows and told apart above, is let run elevated.
static BOOL NotElevated(char *detail, int size)
{
    BOOL elevated = FALSE;
    if (!QueryElevation(&elevated)) {
        snprintf(detail, size, "the token would not say (error %lu)", GetLastError());
        return FALSE;
    }
    if (!elevated || !disposableAsked) {
        snprintf(detail, size, "TokenElevation says %d", elevated);
        return !elevated;
    }
    const char *disposable = DisposableWindows();
    if (!disposable) {
        snprintf(detail, size, "TokenElevation says 1, and --disposable-windows was given in a Windows that is "
                 "neither Windows Sandbox nor a hosted runner");
        return FALSE;
    }
    snprintf(detail, size, "TokenElevation says 1, accepted with --disposable-windows in %s", disposable);
    return TRUE;
}

// A list of what was found, or "none found".
static BOOL NoneFound(BOOL (*find)(char *found, int size), char *detail, int size)
{
    char found[5 * MAX_PATH];
    BOOL any = find(found, sizeof(found));
    snprintf(detail, size, "%s%s", any ? "found " : "", any ? found : "none found");
    return !any;
}

static BOOL NoSetUpOfItsOwn(char *detail, int size)
{
    return NoneFound(FindAccountSetUp, detail, size);
}

static BOOL NoProgramInTestRoot(char *detail, int size)
{
    return NoneFound(FindProgramsInTestRoot, detail, size);
}

// The shares the scenarios name are checked before any is named: a
// host's name would be looked up on the network. A seam (share:<path>)
// adds one to check.
static BOOL SharesOnThisMachine(char *detail, int size)
{
    char shares[2][MAX_PATH];
    int count = 1;
    lstrcpynA(shares[0], UnreachableSendTo, MAX_PATH);
    if (SeamWith("share:", shares[1], MAX_PATH))
        count = 2;
    for (int i = 0; i < count; i++) {
        if (!OnThisMachine(shares[i])) {
            snprintf(detail, size, "%s names another host", shares[i]);
            return FALSE;
        }
    }
    snprintf(detail, size, "%s%s%s", shares[0], count == 2 ? ", " : "", count == 2 ? shares[1] : "");
    return TRUE;
}

static BOOL SendToFolderNamed(char *detail, int size)
{
    char folder[MAX_PATH];
    BOOL named = ReadSendToFolder(folder);
    snprintf(detail, size, "%s", named ? folder : "no SendTo value");
    return named;
}

// What a precondition needs of those before it to be asked at all.
enum Needs {
    NEEDS_NOTHING,
    // The working folder is the driver's.
    NEEDS_TEST_ROOT,
    // Every precondition before it is met: it looks at what a run before
    // left, which only a run that may go ahead can tell apart.
    NEEDS_ALL_BEFORE,
};

struct Precondition {
    const char *what;
    BOOL (*met)(char *detail, int size);
    // Why it is not asked under Wine, or NULL when it is; a seam (see
    // Seam) for it under Wine has it asked all the same.
    const char *notUnderWine;
    const char *seam;
    Needs needs;
    // When missing, nothing after it is asked.
    BOOL alone;
    const char *remedy;
};

// In the order they are asked: no other driver first, as everything after
// it would meet that driver's working folder and record; the working
// folder next, as what comes after it may make folders in it. Each remedy
// ends with what to do.
static const Precondition Preconditions[] = {
    { "no other run of the driver is under way", OnlyDriverRunning, NULL, NULL, NEEDS_NOTHING, TRUE,
      "wait until the other run's last line (\"e2e: ... scenarios passed\") is written, or stop it and "
      "close the windows of lq_setup.exe it opened, then run again" },
    { "the working folder C:\\lq e2e is the driver's own", ClaimTestRoot, NULL, NULL, NEEDS_NOTHING, FALSE,
      "the driver makes this folder itself and deletes it, with all it holds, at the end: it does not "
      "work in one it did not make. Move the folder (or the link) away, or remove it if it is a link, "
      "and run again" },
    { "no program started from C:\\lq e2e still runs", NoProgramInTestRoot, NULL, NULL, NEEDS_TEST_ROOT, FALSE,
      "an earlier run left it open: close its window (or end it in Task Manager's Details tab), "
      "and run again" },
    { "the ANSI code page is 932", CodePageIs932, NULL, NULL, NEEDS_NOTHING, FALSE,
      "Windows 11 and Server 2022 give the driver 932 on any system locale, as its manifest asks; "
      "Windows 10 does not: there set the system locale to Japanese, with the UTF-8 beta option off, "
      "restart, and run again" },
    { "folders made on C: get 8.3 names", ShortNamesOnTestDrive, NULL, NULL, NEEDS_TEST_ROOT, FALSE,
      "fsutil 8dot3name query C: tells; an administrator turns them on for every volume with "
      "fsutil 8dot3name set 0, for folders made from then on, and run again" },
    { "the driver is not elevated", NotElevated, "Wine runs every program elevated", "elevated", NEEDS_NOTHING,
      FALSE, "start it from a command prompt opened without \"Run as administrator\" (管理者として実行), "
      "without --disposable-windows, which is for Windows Sandbox and hosted runners only, and run again" },
    { "the account names its Send To folder (Shell Folders SendTo)", SendToFolderNamed, NULL, NULL, NEEDS_NOTHING,
      FALSE, "open the Send To folder once (Win+R, shell:sendto), which has Windows name it, and run again" },
    { "the scenarios name no host but this machine", SharesOnThisMachine, NULL, NULL, NEEDS_NOTHING, FALSE,
      "a scenario names a share whose host would be looked up on the network: name a share of "
      "\\\\127.0.0.1 or \\\\localhost instead, build the driver again, and run again" },
    // Its remedy is that of what it found (SetUpRemedies).
    { "the account has no Lorvi-Q set-up of its own", NoSetUpOfItsOwn, NULL, NULL, NEEDS_ALL_BEFORE, FALSE, NULL },
};

// What to do about each kind of set-up the account has of its own.
static const struct {
    int kind;
    const char *remedy;
} SetUpRemedies[] = {
    { SET_UP_LORVI_Q, "the scenarios delete the account's Lorvi-Q context-menu entries, Send To shortcut and data "
      "folder. If the checks by hand of the instructions made them, start the lq_setup.exe you tried them with, "
      "clear all three boxes, press 設定する, delete what you put in %APPDATA%\\lorviq, and run again; "
      "otherwise run the tests in a new local account made for them, which has none" },
    { SET_UP_APP_DATA, "the application-data folder is not the account's own (a run of the driver cut short "
      "left it redirected, and its record is gone): in regedit, under HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\"
      "CurrentVersion\\Explorer\\User Shell Folders, write back AppData as %USERPROFILE%\\AppData\\Roaming "
      "(REG_EXPAND_SZ), and run again" },
    { SET_UP_SEND_TO, "a run of the driver cut short left the Send To folder redirected, and its record of the "
      "account's own is gone: in regedit, under HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\"
      "CurrentVersion\\Explorer\\Shell Folders, delete SendTo, open the Send To folder once (Win+R, "
      "shell:sendto), which has Windows name it again, and run again" },
    { SET_UP_RECORD, "the driver keeps its record of the account's folders under HKEY_CURRENT_USER\\Software\\"
      "lq e2e and writes over no key it did not write: if the key is yours, export it with regedit; delete it, "
      "and run again" },
    { SET_UP_WINE_SETTINGS, "a scenario gives lq_setup.exe and plant_control.exe DLL load orders of their own "
      "there: export the key with regedit if you want it back, delete it, and run again" },
};

// The remedies of what FindAccountSetUp found, one after the other.
static std::string SetUpRemedy(void)
{
    std::string remedy;
    for (size_t i = 0; i < sizeof(SetUpRemedies) / sizeof(SetUpRemedies[0]); i++) {
        if (AccountSetUpFound() & SetUpRemedies[i].kind)
            remedy += (remedy.empty() ? "" : "; ") + std::string(SetUpRemedies[i].remedy);
    }
    return remedy;
}
static const int PreconditionCount = sizeof(Preconditions) / sizeof(Preconditions[0]);

// Says of each precondition whether it is met, one line each; FALSE when
// any is missing.
static BOOL CheckPreconditions(void)
{
    BOOL wine = RunningUnderWine();
    int missing = 0;
    BOOL claimed = FALSE;
    const char *stopped = NULL;
    for (int i = 0; i < PreconditionCount; i++) {
        const Precondition *precondition = &Preconditions[i];
        char detail[6 * MAX_PATH] = "";
        if (stopped) {
            printf("precondition not asked: %s (%s)\n", precondition->what, stopped);
        } else if (wine && precondition->notUnderWine && !(precondition->seam && Seam(precondition->seam))) {
            printf("precondition not asked under Wine: %s (%s)\n", precondition->what,
                   precondition->notUnderWine);
        } else if (precondition->needs == NEEDS_TEST_ROOT && !claimed) {
            printf("precondition not asked: %s (the working folder is not the driver's)\n", precondition->what);
        } else if (precondition->needs == NEEDS_ALL_BEFORE && missing) {
            printf("precondition not asked: %s (it is asked once all of the above are met)\n", precondition->what);
        } else if (precondition->met(detail, sizeof(detail))) {
            if (precondition->met == ClaimTestRoot)
                claimed = TRUE;
            printf("precondition met: %s (%s)\n", precondition->what, detail);
        } else {
            printf("precondition missing: %s (%s): %s\n", precondition->what, detail,
                   precondition->remedy ? precondition->remedy : SetUpRemedy().c_str());
            Screen("precondition missing: %s (%s)", precondition->what, detail);
            missing++;
            if (precondition->alone)
                stopped = "another run is under way";
        }
    }
    if (missing) {
        // A working folder this run made goes again; one it found stays as it is.
        ReleaseTestRoot(TRUE);
        printf("e2e: %d precondition%s missing; no scenario was run\n", missing, missing == 1 ? "" : "s");
        Screen("e2e: %d precondition%s missing; no scenario was run (the result says what to do)", missing,
               missing == 1 ? "" : "s");
    }
    fflush(stdout);
    return missing == 0;
}

// LQ_E2E_KEEP=1 leaves the last scenario's results in place for a look.
static BOOL KeepForALook(void)
{
    char keep[4];
    DWORD length = GetEnvironmentVariableA("LQ_E2E_KEEP", keep, sizeof(keep));
    return length > 0 && length < sizeof(keep) && !lstrcmpA(keep, "1");
}

// The account as the run found it: the working folder gone, the empty data
// folder back if there was one.
static void EndRun(void)
{
    if (!KeepForALook())
        ReleaseTestRoot(FALSE);
    LeaveAccountAsFound();
    fflush(stdout);
}

// Whether a scenario has recorded the user's folders and not yet ended.
static BOOL scenarioUnderWay;

// The account as the scenario found it: the user's folders back, then
// what the scenario set up removed, then the record. The record goes last:
// should the removal fail, the next run finds it and finishes. A scenario
// kept for a look keeps its results and its record, so that the next run
// clears what it set up instead of taking it for the account's own.
// (At a fixture the working folder is left to the run's end, which removes
// it whole or says what stayed.)
static void EndScenario(BOOL atFixture)
{
    scenarioUnderWay = FALSE;
    PutBackUserFolders();
    if (KeepForALook())
        return;
    if (atFixture)
        ResetAccount();
    else
        ResetUser();
    ForgetUserFolders();
}

// A run that ends at a fixture leaves the account as a scenario's end does,
// and the machine as the run's end does: no working folder, no record
// (unless kept for a look).
static void EndAtFixture(void)
{
    if (scenarioUnderWay)
        EndScenario(TRUE);
    EndRun();
}

// Runs one scenario from a clean user and says how it went; number of
// count, on the screen.
static BOOL RunScenario(const Scenario *scenario, int number, int count)
{
    DWORD started = GetTickCount();
    printf("scenario %s\n", scenario->name);
    fflush(stdout);
    Screen("[%d/%d] %s ...", number, count, scenario->name);
    Failures = 0;
    scenarioUnderWay = TRUE;
    RecordUserFolders();
    ResetUser();
    scenario->run();
    char seam[64];
    snprintf(seam, sizeof(seam), "fail:%s", scenario->name);
    if (Seam(seam))
        Fail(LQ_HERE, "made to fail by LQ_E2E_SEAM=%s", seam);
    EndScenario(FALSE);
    printf("%s: %d failure%s\n", scenario->name, Failures, Failures == 1 ? "" : "s");
    fflush(stdout);
    Screen("[%d/%d] %s: %s (%lu s)", number, count, scenario->name, Failures ? "FAILED" : "passed",
           (GetTickCount() - started + 500) / 1000);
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
    snprintf(text, size, "%s %lu.%lu.%lu, %s, code page %u (the system's %u), %s",
             RunningUnderWine() ? "Wine as Windows" : "Windows", version.dwMajorVersion,
             version.dwMinorVersion, version.dwBuildNumber, wow64 ? "WOW64" : "no WOW64", GetACP(),
             SystemCodePage(), !asked ? "elevation unknown" : elevated ? "elevated" : "not elevated");
}

// The file version in the version block of exe, as a.b.c.d.
static void FileVersion(LPCSTR exe, char *text, int size)
{
    DWORD ignored = 0;
    DWORD length = GetFileVersionInfoSizeA(exe, &ignored);
    std::string block(length, '\0');
    VS_FIXEDFILEINFO *fixed = NULL;
    UINT fixedLength = 0;
    if (length == 0 || !GetFileVersionInfoA(exe, 0, length, &block[0]) ||
        !VerQueryValueA(&block[0], "\\", (void **)&fixed, &fixedLength) || fixedLength < sizeof(*fixed)) {
        snprintf(text, size, "unknown (error %lu)", GetLastError());
        return;
    }
    snprintf(text, size, "%lu.%lu.%lu.%lu", fixed->dwFileVersionMS >> 16, fixed->dwFileVersionMS & 0xFFFF,
             fixed->dwFileVersionLS >> 16, fixed->dwFileVersionLS & 0xFFFF);
}

// The SHA-256 of a file's bytes in hex, as sha256sum and certutil print it.
static void FileSha256(LPCSTR path, char *text, int size)
{
    HCRYPTPROV hProv = 0;
    HCRYPTHASH hHash = 0;
    BOOL hashed = FALSE;
    BYTE digest[32];
    DWORD digestLength = sizeof(digest);
    std::string bytes = ReadFileBytes(path, &hashed);
    hashed = hashed && CryptAcquireContextA(&hProv, NULL, NULL, PROV_RSA_AES, CRYPT_VERIFYCONTEXT) &&
             CryptCreateHash(hProv, CALG_SHA_256, 0, 0, &hHash) &&
             CryptHashData(hHash, (const BYTE *)bytes.data(), (DWORD)bytes.size(), 0) &&
             CryptGetHashParam(hHash, HP_HASHVAL, digest, &digestLength, 0) && digestLength == sizeof(digest);
    if (hHash)
        CryptDestroyHash(hHash);
    if (hProv)
        CryptReleaseContext(hProv, 0);
    if (!hashed) {
        snprintf(text, size, "unknown (error %lu)", GetLastError());
        return;
    }
    for (int i = 0; i < 32 && 2 * i + 2 < size; i++)
        snprintf(text + 2 * i, size - 2 * i, "%02x", digest[i]);
}

// The first lines of every result: which lq_setup.exe was tested, by which
// driver, on what.
static void DescribeRun(void)
{
    char tool[MAX_PATH], version[64], digest[80], driver[MAX_PATH], driverDigest[80], machine[256];
    DWORD length = GetFullPathNameA(ToolSource, MAX_PATH, tool, NULL);
    if (length == 0 || length >= MAX_PATH)
        lstrcpynA(tool, ToolSource, MAX_PATH);
    FileVersion(tool, version, sizeof(version));
    FileSha256(tool, digest, sizeof(digest));
    length = GetModuleFileNameA(NULL, driver, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        snprintf(driverDigest, sizeof(driverDigest), "unknown (no path of its own, error %lu)", GetLastError());
    else
        FileSha256(driver, driverDigest, sizeof(driverDigest));
    DescribeMachine(machine, sizeof(machine));
    printf("e2e: testing %s, file version %s, SHA-256 %s\n", tool, version, digest);
    printf("e2e: driver e2e_driver.exe %s, SHA-256 %s\n", LQ_DRIVER_VERSION, driverDigest);
    printf("e2e: on %s\n", machine);
    fflush(stdout);
}

// Runs the scenarios named (every one when count is 0), then sums them up
// in one line.
static int RunList(const Scenario *const *named, int count)
{
    char failed[1024] = "";
    int passed = 0, total = count ? count : ScenarioCount;
    DWORD started = GetTickCount();
    for (int i = 0; i < total; i++) {
        const Scenario *scenario = count ? named[i] : &Scenarios[i];
        if (RunScenario(scenario, i + 1, total)) {
            passed++;
        } else if (lstrlenA(failed) + lstrlenA(scenario->name) + 2 < (int)sizeof(failed)) {
            lstrcatA(failed, " ");
            lstrcatA(failed, scenario->name);
        }
    }
    char machine[256];
    DescribeMachine(machine, sizeof(machine));
    char summary[2048];
    snprintf(summary, sizeof(summary), "e2e: %d of %d scenarios passed in %lu s%s%s; %s", passed, total,
             (GetTickCount() - started + 500) / 1000, failed[0] ? ", failed:" : "", failed, machine);
    printf("%s\n", summary);
    Screen("%s", summary);
    return passed == total ? 0 : 1;
}

// Ties every program the driver starts to the driver: a job object that
// kills what it holds once its last handle closes, which the system does
// however the driver ends (Ctrl+C ends a console program but not the
// windows it opened).
static void TieProgramsToDriver(void)
{
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits;
    memset(&limits, 0, sizeof(limits));
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    HANDLE job = CreateJobObjectA(NULL, NULL);
    if (job == NULL ||
        !SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits)) ||
        !AssignProcessToJobObject(job, GetCurrentProcess()))
        printf("e2e: the programs the driver starts may outlive it (no job object: error %lu); "
               "should the run be stopped, close their windows\n", GetLastError());
}

int main(int argc, char **argv)
{
    // A copy of the driver that a scenario starts as another program.
    if (argc == 5 && !lstrcmpA(argv[1], "--read-shortcut"))
        return ReadShortcutAsAnotherProgram();
    if (argc == 2 && !lstrcmpA(argv[1], "--list")) {
        for (int i = 0; i < ScenarioCount; i++)
            printf("%s\n", Scenarios[i].name);
        return 0;
    }
    BOOL help = argc == 2 && (!lstrcmpA(argv[1], "--help") || !lstrcmpA(argv[1], "-h"));
    if (argc >= 2 && !lstrcmpA(argv[1], "--disposable-windows")) {
        disposableAsked = TRUE;
        argv++;
        argc--;
    }
    if (argc < 3) {
        printf("usage: e2e_driver [--disposable-windows] <lq_setup.exe> <scenario>... | --all\n"
               "       e2e_driver --list\n"
               "       e2e_driver --help\n");
        return help ? 0 : 2;
    }
    static const Scenario *named[64];
    int count = 0;
    BOOL all = argc == 3 && !lstrcmpA(argv[2], "--all");
    for (int a = 2; a < argc && !all; a++) {
        const Scenario *scenario = NULL;
        for (int i = 0; i < ScenarioCount; i++) {
            if (!lstrcmpA(argv[a], Scenarios[i].name))
                scenario = &Scenarios[i];
        }
        if (!scenario || count == (int)(sizeof(named) / sizeof(named[0]))) {
            printf("no scenario %s\n", argv[a]);
            return 2;
        }
        named[count++] = scenario;
    }
    lstrcpynA(ToolSource, argv[1], MAX_PATH);
    if (!RunningUnderWine())
        WaitLimit = WINDOWS_WAIT_LIMIT;
    DescribeRun();
    TieProgramsToDriver();
    // Nothing is removed before every precondition is met: what a run of
    // ours cut short (or kept for a look) left is told apart from the
    // account's own there, and only then undone.
    if (!CheckPreconditions())
        return 2;
    AtFixtureFailure(EndAtFixture);
    UndoEarlierRun();
    int result;
    if (count == 1)
        result = RunScenario(named[0], 1, 1) ? 0 : 1;
    else
        result = RunList(named, count);
    EndRun();
    return result;
}
