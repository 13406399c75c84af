// End-to-end tests of lq_setup.exe: starts the real program, works its
// dialog the way a user does, then reads back what it wrote with the
// platform's own readers. Under Wine one scenario per call; on a Windows
// machine all of them in one go.
//   e2e_driver <lq_setup.exe> <scenario>   one scenario
//   e2e_driver <lq_setup.exe> --all        every scenario, then one summary line
//   e2e_driver --list                      the scenarios' names
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "tests/e2e/account.h"
#include "tests/e2e/e2e.h"
#include "tests/e2e/readback.h"
#include "tests/e2e/scenarios.h"
#include "tests/support/machine.h"

char ToolSource[MAX_PATH];

// How long the driver waits for the tool to show a window, to handle a
// message and to end. A limit ends only a wait that goes wrong, so a long
// one costs a passing run nothing. Under Wine a cold start takes seconds:
// 20 s. On Windows the virus checker reads each new copy of the exe at its
// first start, and the tool may look at a Send To folder on a share that
// does not answer (send_to_share_out_of_reach): 2 minutes there.
enum { WINE_WAIT_LIMIT = 20000, WINDOWS_WAIT_LIMIT = 120000 };
DWORD WaitLimit = WINE_WAIT_LIMIT;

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
    *elevated = elevation.TokenIsElevated != 0 || Seam("elevated");
    return asked;
}

// The ANSI code page a program gets without a code page in its manifest.
// Windows keeps it in the registry (65001 with the UTF-8 beta option);
// Wine gives each process the one of the locale it was started with and
// leaves there the one the prefix was made with, so its system locale tells.
static UINT SystemCodePage(void)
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

static BOOL NoSetUpOfItsOwn(char *detail, int size)
{
    char found[4 * MAX_PATH];
    BOOL any = FindAccountSetUp(found, sizeof(found));
    snprintf(detail, size, "%s%s", any ? "found " : "", any ? found : "none found");
    return !any;
}

struct Precondition {
    const char *what;
    BOOL (*met)(char *detail, int size);
    // Why it is not asked under Wine, or NULL when it is; a seam (see
    // Seam) for it under Wine has it asked all the same.
    const char *notUnderWine;
    const char *seam;
    // Asked only once the working folder is the driver's.
    BOOL inTestRoot;
    const char *remedy;
};

// In the order they are asked: the working folder first, as what comes
// after it may make folders in it.
static const Precondition Preconditions[] = {
    { "the working folder C:\\lq e2e is the driver's own", ClaimTestRoot, NULL, NULL, FALSE,
      "the driver makes this folder itself and deletes it, with all it holds, at the end: it does not "
      "work in one it did not make. Move the folder (or the link) away, or remove it if it is a link, "
      "and run again" },
    { "the ANSI code page is 932", CodePageIs932, NULL, NULL, FALSE,
      "Windows 11 and Server 2022 give the driver 932 on any system locale, as its manifest asks; "
      "Windows 10 does not: there set the system locale to Japanese, with the UTF-8 beta option off, "
      "and restart" },
    { "folders made on C: get 8.3 names", ShortNamesOnTestDrive, NULL, NULL, TRUE,
      "fsutil 8dot3name query C: tells; an administrator turns them on for every volume with "
      "fsutil 8dot3name set 0, for folders made from then on" },
    { "the driver is not elevated", NotElevated, "Wine runs every program elevated", "elevated", FALSE,
      "start it from a command prompt opened without \"Run as administrator\" (管理者として実行)" },
    { "the account has no Lorvi-Q set-up of its own", NoSetUpOfItsOwn, NULL, NULL, FALSE,
      "the scenarios delete the account's Lorvi-Q context-menu entries, Send To shortcut and data folder: "
      "run them in a new local account made for the tests, which has none" },
};
static const int PreconditionCount = sizeof(Preconditions) / sizeof(Preconditions[0]);

// Says of each precondition whether it is met, one line each; FALSE when
// any is missing.
static BOOL CheckPreconditions(void)
{
    BOOL wine = RunningUnderWine();
    int missing = 0;
    BOOL claimed = FALSE;
    for (int i = 0; i < PreconditionCount; i++) {
        const Precondition *precondition = &Preconditions[i];
        char detail[6 * MAX_PATH] = "";
        if (wine && precondition->notUnderWine && !(precondition->seam && Seam(precondition->seam))) {
            printf("precondition not asked under Wine: %s (%s)\n", precondition->what,
                   precondition->notUnderWine);
        } else if (precondition->inTestRoot && !claimed) {
            printf("precondition not asked: %s (the working folder is not the driver's)\n", precondition->what);
        } else if (precondition->met(detail, sizeof(detail))) {
            if (precondition->met == ClaimTestRoot)
                claimed = TRUE;
            printf("precondition met: %s (%s)\n", precondition->what, detail);
        } else {
            printf("precondition missing: %s (%s): %s\n", precondition->what, detail, precondition->remedy);
            Screen("precondition missing: %s (%s)", precondition->what, detail);
            missing++;
        }
    }
    if (missing) {
        // A working folder this run made goes again; one it refused stays as it is.
        if (claimed)
            ReleaseTestRoot();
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
    return GetEnvironmentVariableA("LQ_E2E_KEEP", NULL, 0) != 0;
}

// The account as the run found it: the working folder gone, the empty data
// folder back if there was one.
static void EndRun(void)
{
    if (!KeepForALook())
        ReleaseTestRoot();
    LeaveAccountAsFound();
    fflush(stdout);
}

// The account as the scenario found it: the user's folders back, then
// what the scenario set up removed, then the record. The record goes last:
// should the removal fail, the next run finds it and finishes. A scenario
// kept for a look keeps its results and its record, so that the next run
// clears what it set up instead of taking it for the account's own.
static void EndScenario(void)
{
    PutBackUserFolders(FALSE);
    if (KeepForALook())
        return;
    ResetUser();
    ForgetUserFolders();
}

// A run that ends at a fixture leaves the account as a scenario's end does.
static void EndAtFixture(void)
{
    EndScenario();
    LeaveAccountAsFound();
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
    RecordUserFolders();
    ResetUser();
    scenario->run();
    EndScenario();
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

static int RunAll(void)
{
    char failed[1024] = "";
    int passed = 0;
    DWORD started = GetTickCount();
    for (int i = 0; i < ScenarioCount; i++) {
        if (RunScenario(&Scenarios[i], i + 1, ScenarioCount)) {
            passed++;
        } else if (lstrlenA(failed) + lstrlenA(Scenarios[i].name) + 2 < (int)sizeof(failed)) {
            lstrcatA(failed, " ");
            lstrcatA(failed, Scenarios[i].name);
        }
    }
    char machine[256];
    DescribeMachine(machine, sizeof(machine));
    char summary[2048];
    snprintf(summary, sizeof(summary), "e2e: %d of %d scenarios passed in %lu s%s%s; %s", passed, ScenarioCount,
             (GetTickCount() - started + 500) / 1000, failed[0] ? ", failed:" : "", failed, machine);
    printf("%s\n", summary);
    Screen("%s", summary);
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
    DescribeRun();
    // What a run of ours cut short (or kept for a look) left goes first,
    // whatever else this machine lacks: the folders it redirected back,
    // what its scenario set up in the account away.
    if (PutBackUserFolders(TRUE)) {
        ResetAccount();
        ForgetUserFolders();
        printf("e2e: what its scenario had set up in the account is removed\n");
    }
    if (!CheckPreconditions())
        return 2;
    AtFixtureFailure(EndAtFixture);
    int result;
    if (!scenario)
        result = RunAll();
    else
        result = RunScenario(scenario, 1, 1) ? 0 : 1;
    EndRun();
    return result;
}
