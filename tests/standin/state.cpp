// The stand-in's machine state: the temporary folder, the call log and the
// faults a test asks for.
#include <ftw.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/standin/internal.h"

namespace {

struct Fault {
    std::string name;
    int occurrence;  // from 1; 0 = every call
    DWORD error;
    int seen;        // calls of that name since the fault was set
};

std::string root;
std::vector<std::string> callLog;
std::vector<StandinCall> calls;  // what each call was asked
UINT errorMode = 0;
std::vector<Fault> faults;
int failAtIndex = -1;
int faultsHit = 0;
DWORD lastError = 0;

int RemoveEntry(const char *path, const struct stat *, int, struct FTW *)
{
    return remove(path);
}

char rootForSignal[4096];  // the folder again, for the handler: it may not allocate

// A test process ended by SIGTERM (a test run stopped) takes its folder
// with it: rm in a child, async-signal-safe calls only, then the default.
void RemoveOnTerm(int signo)
{
    if (rootForSignal[0] != '\0') {
        pid_t pid = fork();
        if (pid == 0) {
            execl("/bin/rm", "rm", "-rf", rootForSignal, (char *)NULL);
            _exit(127);
        }
        if (pid > 0)
            waitpid(pid, NULL, 0);
    }
    signal(signo, SIG_DFL);
    raise(signo);
}

}  // namespace

std::string StandinModuleFileName;
std::u16string StandinModuleFileNameW;
std::string StandinAppDataFolder;
std::u16string StandinAppDataFolderW;
BOOL StandinHaveAppData = FALSE;
std::string StandinCurrentDirectory = "C:\\";
std::u16string StandinCurrentDirectoryW;
UINT StandinCodePage = 1252;

DWORD GetLastError(void)
{
    return lastError;
}

void SetLastError(DWORD error)
{
    lastError = error;
}

const std::string &StandinRoot(void)
{
    if (root.empty())
        StandinReset();
    return root;
}

void StandinCleanup(void)
{
    // SIGTERM waits while the folder changes: the handler then knows it.
    sigset_t term, before;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_BLOCK, &term, &before);
    if (!root.empty())
        nftw(root.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    root.clear();
    rootForSignal[0] = '\0';
    sigprocmask(SIG_SETMASK, &before, NULL);
}

void StandinReset(void)
{
    // The folder goes when the process ends too: the fuzzer resets once and
    // never calls StandinCleanup.
    static BOOL cleanupAtExit = FALSE;
    if (!cleanupAtExit && atexit(StandinCleanup) == 0) {
        cleanupAtExit = TRUE;
        // Unless the process has a SIGTERM handler of its own (libFuzzer's).
        struct sigaction term;
        if (sigaction(SIGTERM, NULL, &term) == 0 && term.sa_handler == SIG_DFL)
            signal(SIGTERM, RemoveOnTerm);
    }
    sigset_t term, before;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_BLOCK, &term, &before);
    StandinCleanup();
    const char *tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp != NULL && *tmp != '\0' ? tmp : "/tmp") +
                          "/lq-standin-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == NULL) {
        perror("stand-in: mkdtemp");
        abort();
    }
    root = name.data();
    if (root.size() < sizeof rootForSignal)
        memcpy(rootForSignal, root.c_str(), root.size() + 1);
    sigprocmask(SIG_SETMASK, &before, NULL);

    StandinModuleFileName.clear();
    StandinModuleFileNameW.clear();
    StandinAppDataFolder.clear();
    StandinAppDataFolderW.clear();
    StandinHaveAppData = FALSE;
    StandinCurrentDirectory = "C:\\";
    StandinCurrentDirectoryW.clear();
    StandinCodePage = 1252;
    StandinResetText();
    lastError = 0;
    errorMode = 0;
    StandinClearCallLog();
    StandinClearFaults();
    faultsHit = 0;
    StandinResetRegistry();
    StandinResetFiles();
    StandinResetShellLink();
    StandinResetDialogs();
}

void StandinSetModuleFileName(LPCSTR path)
{
    StandinModuleFileName = path;
    StandinModuleFileNameW.clear();
}

void StandinSetAppDataFolder(LPCSTR path)
{
    StandinHaveAppData = path != NULL;
    StandinAppDataFolder = path != NULL ? path : "";
    StandinAppDataFolderW.clear();
}

void StandinSetModuleFileNameW(LPCWSTR path)
{
    StandinModuleFileNameW = path;
    StandinModuleFileName = StandinToAnsi(path, TRUE, NULL);
}

void StandinSetAppDataFolderW(LPCWSTR path)
{
    StandinHaveAppData = TRUE;
    StandinAppDataFolderW = path;
    StandinAppDataFolder = StandinToAnsi(path, TRUE, NULL);
}

void StandinSetCurrentDirectoryW(LPCWSTR path)
{
    StandinCurrentDirectoryW = path;
    StandinCurrentDirectory = StandinToAnsi(path, TRUE, NULL);
}

void StandinSetCodePage(UINT codePage)
{
    StandinCodePage = codePage;
}

int StandinCallCount(void)
{
    return (int)callLog.size();
}

LPCSTR StandinCallName(int index)
{
    if (index < 0 || index >= (int)callLog.size())
        return "";
    return callLog[index].c_str();
}

void StandinClearCallLog(void)
{
    callLog.clear();
    calls.clear();
}

int StandinAskedCount(void)
{
    return (int)calls.size();
}

const StandinCall *StandinAskedAt(int index)
{
    if (index < 0 || index >= (int)calls.size())
        return NULL;
    return &calls[index];
}

UINT StandinErrorMode(void)
{
    return errorMode;
}

UINT SetErrorMode(UINT uMode)
{
    StandinCall asked = StandinCallNamed("SetErrorMode");
    asked.uMode = uMode;
    StandinStartCall(asked, 0, NULL);
    UINT previous = errorMode;
    errorMode = uMode;
    return previous;
}

void StandinFailCall(LPCSTR name, int occurrence, DWORD error)
{
    faults.push_back(Fault{ name, occurrence, error, 0 });
}

void StandinFailCallAt(int index)
{
    failAtIndex = index;
}

void StandinClearFaults(void)
{
    faults.clear();
    failAtIndex = -1;
}

int StandinFaultsHit(void)
{
    return faultsHit;
}

namespace {

// Calls kept out of the call log, so that a fault by position never picks
// them: the dialog's controls cannot fail on a valid window (a test may
// still fail them by name), and SetErrorMode cannot fail at all.
const struct {
    const char *name;
    BOOL canFail;
} UnloggedCalls[] = {
    { "GetDlgItem", TRUE },
    { "SendMessageA", TRUE },
    { "IsDlgButtonChecked", TRUE },
    { "CheckDlgButton", TRUE },
    { "EnableWindow", TRUE },
    { "SetErrorMode", FALSE },
};

}  // namespace

StandinCall StandinCallNamed(LPCSTR name)
{
    StandinCall call = StandinCall();
    call.name = name;
    return call;
}

std::string StandinText(LPCSTR text)
{
    return text != NULL ? text : "";
}

BOOL StandinStartCall(const StandinCall &asked, DWORD defaultError, DWORD *error,
                      std::initializer_list<StandinOutput> outputs)
{
    BOOL logged = TRUE;
    BOOL canFail = TRUE;
    for (const auto &unlogged : UnloggedCalls) {
        if (asked.name == unlogged.name) {
            logged = FALSE;
            canFail = unlogged.canFail;
        }
    }
    calls.push_back(asked);
    calls.back().errorMode = errorMode;

    BOOL fail = FALSE;
    if (logged) {
        fail = (int)callLog.size() == failAtIndex;
        callLog.push_back(asked.name);
    }
    DWORD code = defaultError;
    for (Fault &fault : faults) {
        if (!canFail || fault.name != asked.name)
            continue;
        fault.seen++;
        if (fault.occurrence == 0 || fault.occurrence == fault.seen) {
            fail = TRUE;
            if (fault.error != 0)
                code = fault.error;
        }
    }
    if (error != NULL)
        *error = code;
    if (!fail)
        return FALSE;
    faultsHit++;
    for (const StandinOutput &output : outputs)
        StandinPoison(output.buffer, output.size);
    return TRUE;
}

void StandinPoison(void *buffer, size_t size)
{
    if (buffer != NULL && size > 0)
        memset(buffer, STANDIN_POISON, size);
}

StandinMachineState StandinSnapshot(void)
{
    StandinMachineState state;
    StandinSnapshotRegistry(&state);
    StandinSnapshotFiles(&state);
    return state;
}
