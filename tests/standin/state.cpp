// The stand-in's machine state: the temporary folder, the record of calls,
// the table of what each call can be made to do, and the faults a test
// asks for.
#include <ftw.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/standin/internal.h"

namespace {

// One request made through StandinFailCall. Requests for the same name stand side by side, each
// with its own count, so a request set later starts counting at its own first call.
struct Fault {
    std::string name;
    int occurrence;  // from 1; 0 = every call
    DWORD error;
    int seen;        // calls of that name since the fault was set
};

std::string root;
// The size of this list is also the position the next call will get, which is what failAtIndex is
// compared with.
std::vector<StandinCall> calls;  // what each call was asked
UINT errorMode = 0;
std::vector<Fault> faults;
// At -1 it matches no position, since the record's size is never negative.
int failAtIndex = -1;
int faultsHit = 0;
DWORD lastError = 0;

// Callback for nftw. remove() deletes files as well as empty folders, and a result other than 0
// stops the walk there.
int RemoveEntry(const char *path, const struct stat *, int, struct FTW *)
{
    return remove(path);
}

char rootForSignal[4096];  // the folder again, for the handler: it may not allocate

// A test process ended by SIGTERM (a test run stopped) takes its folder
// with it: rm in a child, async-signal-safe calls only, then the default.
void RemoveOnTerm(int signo)
{
    // Empty means there is no folder now: StandinCleanup clears the array together with root.
    if (rootForSignal[0] != '\0') {
        pid_t pid = fork();
        if (pid == 0) {
            // The folder's name goes to rm as one argument with no shell between, so spaces or
            // special characters in TMPDIR do no harm.
            execl("/bin/rm", "rm", "-rf", rootForSignal, (char *)NULL);
            // Reached only when execl fails. _exit skips the atexit handlers, so the child does
            // not run StandinCleanup on the parent's folder.
            _exit(127);
        }
        // Waiting here keeps the process alive until rm is done; when fork failed (-1) there is no
        // child to wait for.
        if (pid > 0)
            waitpid(pid, NULL, 0);
    }
    // With the default action back in place, the raised signal ends the process, so its parent
    // sees a death by SIGTERM and not a normal exit.
    signal(signo, SIG_DFL);
    raise(signo);
}

}  // namespace

// Facts come in pairs, ANSI and UTF-16. The ANSI setters empty the UTF-16 half, and the UTF-16
// setters fill both, so a UTF-16 half that is not empty belongs to the ANSI text beside it.
std::string StandinModuleFileName;
std::u16string StandinModuleFileNameW;
std::string StandinAppDataFolder;
std::u16string StandinAppDataFolderW;
// Kept apart from the path, so that an empty path that was set differs from no folder at all.
BOOL StandinHaveAppData = FALSE;
std::string StandinCurrentDirectory = "C:\\";
std::u16string StandinCurrentDirectoryW;
UINT StandinCodePage = 1252;
std::string StandinSystemDirectory = "C:\\Windows\\system32";

DWORD GetLastError(void)
{
    // Reading the error is itself recorded and takes a position, so a test that counts positions
    // has to count it too.
    StandinStartCall(StandinCallNamed("GetLastError"), 0, NULL);
    return lastError;
}

void SetLastError(DWORD dwErrCode)
{
    StandinCall asked = StandinCallNamed("SetLastError");
    StandinStartCall(asked, 0, NULL);
    lastError = dwErrCode;
}

// Sets the code without recording anything. Going through SetLastError instead would add a call
// that the program never made.
void StandinSetError(DWORD error)
{
    lastError = error;
}

const std::string &StandinRoot(void)
{
    // The first use without a reset makes the whole machine, which also puts facts set before it
    // back to their defaults.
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
    // FTW_DEPTH visits a folder after its content, as remove() needs it empty by then. FTW_PHYS
    // does not follow symbolic links, so nothing outside the folder is deleted.
    if (!root.empty())
        nftw(root.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    root.clear();
    rootForSignal[0] = '\0';
    // Puts back the caller's mask instead of unblocking SIGTERM: when StandinReset is the caller,
    // the signal has to stay blocked until the new folder is known.
    sigprocmask(SIG_SETMASK, &before, NULL);
}

void StandinReset(void)
{
    // The folder goes when the process ends too, whether its last test
    // cleaned up or not.
    static BOOL cleanupAtExit = FALSE;
    // Registered once per process. If atexit refuses, the flag stays FALSE and the next reset
    // tries again.
    if (!cleanupAtExit && atexit(StandinCleanup) == 0) {
        cleanupAtExit = TRUE;
        signal(SIGTERM, RemoveOnTerm);
    }
    sigset_t term, before;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    // A SIGTERM arriving from here on stays pending until root and rootForSignal both name the new
    // folder, and is delivered when the mask is restored.
    sigprocmask(SIG_BLOCK, &term, &before);
    StandinCleanup();
    const char *tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp != NULL && *tmp != '\0' ? tmp : "/tmp") +
                          "/lq-standin-XXXXXX";
    // mkdtemp writes over the six X's in place, so it needs a writable, terminated copy of the
    // pattern.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == NULL) {
        perror("stand-in: mkdtemp");
        abort();
    }
    // Set before the reset helpers below run: a call of StandinRoot made now finds a folder and
    // does not start another reset.
    root = name.data();
    // A path too long for the array is left out whole. StandinCleanup has just emptied the array,
    // so the handler then removes nothing instead of a cut-off path.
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
    StandinSystemDirectory = "C:\\Windows\\system32";
    StandinResetText();
    lastError = 0;
    errorMode = 0;
    StandinClearAsked();
    StandinClearFaults();
    // Only a reset clears this count; StandinClearFaults drops the requests but leaves the hits.
    faultsHit = 0;
    StandinResetRegistry();
    StandinResetFiles();
    StandinResetShellLink();
    StandinResetDialogs();
}

void StandinSetModuleFileName(LPCSTR path)
{
    // path must not be NULL here, unlike in StandinSetAppDataFolder, where NULL has a meaning.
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
    // The conversion happens now, with the code page and best fits in force at this moment. A test
    // has to set those first, because later changes do not convert the text again.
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

void StandinSetSystemDirectory(LPCSTR path)
{
    StandinSystemDirectory = path;
}

// The next call gets position 0 again, so StandinFailCallAt counts from here. Faults by name keep
// the calls they have already seen.
void StandinClearAsked(void)
{
    calls.clear();
}

int StandinAskedCount(void)
{
    return (int)calls.size();
}

// The pointer leads into the growing record: it holds only until the next recorded call,
// StandinClearAsked or a reset.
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
    // Recorded before the mode changes, so the entry's errorMode is the old mode and its uMode the
    // new one.
    StandinStartCall(asked, 0, NULL);
    UINT previous = errorMode;
    errorMode = uMode;
    return previous;
}

// Adds a request and replaces none; earlier ones for the same name stay in force until
// StandinClearFaults or a reset.
void StandinFailCall(LPCSTR name, int occurrence, DWORD error)
{
    faults.push_back(Fault{ name, occurrence, error, 0 });
}

void StandinFailCallAt(int index)
{
    // One position at a time: a second request replaces the first. It stays set after a hit, and
    // can hit again once the record is emptied and refilled.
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

// Every call of the stand-in, and how a test can make it fail. By name
// only: the dialog's controls, which fail only on a window that is not
// there, so that a fault by position never picks them. Never: calls that
// cannot fail for valid arguments, and those only the tests' reader of
// shortcuts makes.
const struct {
    // Must equal the text given to StandinCallNamed; StandinStartCall aborts on a name that has no
    // row here.
    const char *name;
    StandinFailing failing;
} CallTable[] = {
    // Errors
    { "GetLastError", STANDIN_NEVER_FAILS },
    { "SetLastError", STANDIN_NEVER_FAILS },
    { "SetErrorMode", STANDIN_NEVER_FAILS },
    // Modules and the process
    { "GetModuleHandleA", STANDIN_FAILS },
    { "GetProcAddress", STANDIN_FAILS },
    { "SetDefaultDllDirectories", STANDIN_FAILS },
    { "SetDllDirectoryA", STANDIN_FAILS },
    { "GetSystemDirectoryA", STANDIN_FAILS },
    { "LoadLibraryExA", STANDIN_FAILS },
    { "GetCommandLineA", STANDIN_NEVER_FAILS },
    { "ExitProcess", STANDIN_NEVER_FAILS },
    // Registry
    { "RegOpenKeyExA", STANDIN_FAILS },
    { "RegCreateKeyExA", STANDIN_FAILS },
    { "RegDeleteKeyA", STANDIN_FAILS },
    { "RegSetValueExA", STANDIN_FAILS },
    { "RegSetValueExW", STANDIN_FAILS },
    { "RegQueryValueExA", STANDIN_FAILS },
    { "RegQueryValueExW", STANDIN_FAILS },
    { "RegEnumValueA", STANDIN_FAILS },
    { "RegEnumKeyExA", STANDIN_FAILS },
    { "RegCloseKey", STANDIN_FAILS },
    // Paths and files
    { "GetModuleFileNameA", STANDIN_FAILS },
    { "GetModuleFileNameW", STANDIN_FAILS },
    { "PathRemoveFileSpecA", STANDIN_FAILS },
    { "PathAppendA", STANDIN_FAILS },
    { "PathFileExistsA", STANDIN_FAILS },
    { "GetShortPathNameA", STANDIN_FAILS },
    { "GetShortPathNameW", STANDIN_FAILS },
    { "GetLongPathNameW", STANDIN_FAILS },
    { "GetCurrentDirectoryA", STANDIN_FAILS },
    { "GetCurrentDirectoryW", STANDIN_FAILS },
    { "SetCurrentDirectoryA", STANDIN_FAILS },
    { "CreateDirectoryA", STANDIN_FAILS },
    { "DeleteFileA", STANDIN_FAILS },
    { "RemoveDirectoryA", STANDIN_FAILS },
    { "GetFileAttributesA", STANDIN_FAILS },
    { "SetFileAttributesA", STANDIN_FAILS },
    { "SHGetSpecialFolderPathA", STANDIN_FAILS },
    { "SHGetSpecialFolderPathW", STANDIN_FAILS },
    { "fopen", STANDIN_FAILS },
    { "fprintf", STANDIN_FAILS },
    { "WriteFile", STANDIN_FAILS },
    { "fclose", STANDIN_FAILS },
    // Text
    { "GetACP", STANDIN_NEVER_FAILS },
    { "IsDBCSLeadByte", STANDIN_NEVER_FAILS },
    { "MultiByteToWideChar", STANDIN_FAILS },
    { "WideCharToMultiByte", STANDIN_FAILS },
    { "lstrcpyA", STANDIN_NEVER_FAILS },
    { "lstrcatA", STANDIN_NEVER_FAILS },
    { "lstrlenA", STANDIN_NEVER_FAILS },
    // COM and the ShellLink object
    { "CoInitialize", STANDIN_FAILS },
    { "CoUninitialize", STANDIN_NEVER_FAILS },
    { "CoCreateInstance", STANDIN_FAILS },
    { "IUnknown::QueryInterface", STANDIN_FAILS },
    { "IUnknown::AddRef", STANDIN_NEVER_FAILS },
    { "IUnknown::Release", STANDIN_NEVER_FAILS },
    { "IShellLinkA::SetDescription", STANDIN_FAILS },
    { "IShellLinkA::SetPath", STANDIN_FAILS },
    { "IShellLinkA::GetPath", STANDIN_NEVER_FAILS },
    { "IShellLinkA::GetDescription", STANDIN_NEVER_FAILS },
    { "IShellLinkA::GetWorkingDirectory", STANDIN_NEVER_FAILS },
    { "IShellLinkA::GetArguments", STANDIN_NEVER_FAILS },
    { "IPersistFile::IsDirty", STANDIN_NEVER_FAILS },
    { "IPersistFile::Load", STANDIN_FAILS },
    { "IPersistFile::Save", STANDIN_FAILS },
    // Dialog
    { "GetDlgItem", STANDIN_FAILS_BY_NAME },
    { "SendMessageA", STANDIN_FAILS_BY_NAME },
    { "IsDlgButtonChecked", STANDIN_FAILS_BY_NAME },
    { "CheckDlgButton", STANDIN_FAILS_BY_NAME },
    { "EnableWindow", STANDIN_FAILS_BY_NAME },
    { "IsWindowEnabled", STANDIN_NEVER_FAILS },
    { "MessageBoxA", STANDIN_FAILS },
    { "MessageBoxW", STANDIN_FAILS },
    { "DialogBoxParamA", STANDIN_FAILS },
    { "LoadIconA", STANDIN_FAILS },
    { "EndDialog", STANDIN_FAILS_BY_NAME },
};

}  // namespace

StandinCall StandinCallNamed(LPCSTR name)
{
    // The empty parentheses matter: they set the numbers and pointers to zero, which is what a
    // field the call has no argument for must read as.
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
    StandinFailing failing = STANDIN_NEVER_FAILS;
    BOOL listed = FALSE;
    for (const auto &entry : CallTable) {
        if (asked.name == entry.name) {
            failing = entry.failing;
            listed = TRUE;
        }
    }
    if (!listed) {
        // fprintf is the stand-in's own here.
        fputs(("stand-in: " + asked.name + " is not in the table of calls\n").c_str(), stderr);
        abort();
    }

    // Compared before the call is added, when the size is still the position it is about to take.
    // With failAtIndex 1 on an empty record, the first call sees 0 and passes, the second sees 1
    // and fails.
    BOOL fail = failing == STANDIN_FAILS && (int)calls.size() == failAtIndex;
    DWORD code = defaultError;
    for (Fault &fault : faults) {
        if (failing == STANDIN_NEVER_FAILS || fault.name != asked.name)
            continue;
        // Counts in each matching fault, even when another has already failed this call. With
        // occurrence 2 the count runs 1, 2, 3 and only the second call fails.
        fault.seen++;
        if (fault.occurrence == 0 || fault.occurrence == fault.seen) {
            fail = TRUE;
            // With 0 the code found so far stands; when several faults hit the same call, the last
            // one with a code of its own decides.
            if (fault.error != 0)
                code = fault.error;
        }
    }
    // Failed calls are recorded as well, so they take up positions like the others.
    calls.push_back(asked);
    calls.back().errorMode = errorMode;
    calls.back().failing = failing;
    calls.back().failed = fail;
    // Written even when the call is not to fail, so the caller must go by the return value and not
    // by the code.
    if (error != NULL)
        *error = code;
    if (!fail)
        return FALSE;
    // One per failed call, however many faults hit it.
    faultsHit++;
    for (const StandinOutput &output : outputs)
        StandinPoison(output.buffer, output.size);
    return TRUE;
}

void StandinPoison(void *buffer, size_t size)
{
    // Output buffers may be optional, as in a call that only asks for a size, and memset must not
    // be given NULL.
    if (buffer != NULL && size > 0)
        memset(buffer, STANDIN_POISON, size);
}

StandinMachineState StandinSnapshot(void)
{
    StandinMachineState state;
    // Both fill the same map; their names begin with different words, so registry and drive
    // entries cannot overwrite each other.
    StandinSnapshotRegistry(&state);
    StandinSnapshotFiles(&state);
    return state;
}
