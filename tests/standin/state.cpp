// The stand-in's machine state: the temporary folder, the call log and the
// faults a test asks for.
#include <ftw.h>
#include <stdlib.h>
#include <string.h>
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
std::vector<StandinCall> asked;
UINT errorMode = 0;
std::vector<Fault> faults;
int failAtIndex = -1;
int faultsHit = 0;
DWORD lastError = 0;

int RemoveEntry(const char *path, const struct stat *, int, struct FTW *)
{
    return remove(path);
}

}  // namespace

std::string StandinModuleFileName;
std::string StandinAppDataFolder;
BOOL StandinHaveAppData = FALSE;
std::string StandinCurrentDirectory = "C:\\";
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
    if (!root.empty())
        nftw(root.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    root.clear();
}

void StandinReset(void)
{
    // The folder goes when the process ends too: the fuzzer resets once and
    // never calls StandinCleanup.
    static BOOL cleanupAtExit = FALSE;
    if (!cleanupAtExit && atexit(StandinCleanup) == 0)
        cleanupAtExit = TRUE;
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

    StandinModuleFileName.clear();
    StandinAppDataFolder.clear();
    StandinHaveAppData = FALSE;
    StandinCurrentDirectory = "C:\\";
    StandinCodePage = 1252;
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
}

void StandinSetAppDataFolder(LPCSTR path)
{
    StandinHaveAppData = path != NULL;
    StandinAppDataFolder = path != NULL ? path : "";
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
    asked.clear();
}

int StandinAskedCount(void)
{
    return (int)asked.size();
}

const StandinCall *StandinAskedAt(int index)
{
    if (index < 0 || index >= (int)asked.size())
        return NULL;
    return &asked[index];
}

StandinCall &StandinAsk(LPCSTR name)
{
    StandinCall call = StandinCall();
    call.name = name;
    call.errorMode = errorMode;
    asked.push_back(call);
    return asked.back();
}

StandinCall &StandinLastAsked(void)
{
    if (asked.empty())
        StandinAsk("");
    return asked.back();
}

UINT StandinErrorMode(void)
{
    return errorMode;
}

UINT SetErrorMode(UINT mode)
{
    StandinAsk("SetErrorMode").options = mode;
    UINT previous = errorMode;
    errorMode = mode;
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

BOOL CheckFault(LPCSTR name, BOOL logged, DWORD defaultError, DWORD *error)
{
    BOOL fail = FALSE;
    StandinAsk(name);
    if (logged) {
        fail = (int)callLog.size() == failAtIndex;
        callLog.push_back(name);
    }
    DWORD code = defaultError;
    for (Fault &fault : faults) {
        if (fault.name != name)
            continue;
        fault.seen++;
        if (fault.occurrence == 0 || fault.occurrence == fault.seen) {
            fail = TRUE;
            if (fault.error != 0)
                code = fault.error;
        }
    }
    if (fail)
        faultsHit++;
    if (error != NULL)
        *error = code;
    return fail;
}

}  // namespace

BOOL StandinFault(LPCSTR name, DWORD defaultError, DWORD *error)
{
    return CheckFault(name, TRUE, defaultError, error);
}

BOOL StandinUnloggedFault(LPCSTR name, DWORD defaultError, DWORD *error)
{
    return CheckFault(name, FALSE, defaultError, error);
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
