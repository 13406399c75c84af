// The benchmark's measuring driver, run under Wine: starts a dialog program,
// times it to its visible dialog, presses OK, answers its outcome message,
// times it to its exit and reads its peak working set.
//
// usage: bench_driver ROUNDS TICKS NAME=EXE [NAME=EXE ...]
// TICKS: which of the boxes 1000, 1001, 1002 to tick before OK, as a string
// of three 0/1 flags ("111": all, "000": none); a program without such
// boxes (the baseline) is not touched.
// Prints one tab-separated line per measured run:
//   run NAME ROUND start_us ok_us ok_raw_us box_us peak_kib exit_code
// start_us   process start (just before CreateProcess) to the dialog visible
// ok_us      OK posted to exit, less the time the outcome message box stood
//            waiting for this driver to answer it (detection and reply)
// ok_raw_us  OK posted to exit, that wait included
// box_us     OK posted to the outcome message box visible (0: none shown)
// peak_kib   PeakWorkingSetSize, the largest seen while polling and after exit
// Every program first runs once unmeasured, then the programs alternate
// round by round, the order turning each round. Exit code 1 on any failure.
#include <windows.h>
#include <psapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "res/resource.h"
#include "tests/e2e/tool_windows_base.h"

// The boxes TICKS speaks of, in its order.
static const int TickBoxIds[] = { IDC_VIEW_IMAGE, IDC_LIST_IMAGES, IDC_SENDTO };
enum { TICK_COUNT = sizeof(TickBoxIds) / sizeof(TickBoxIds[0]) };
static char Ticks[TICK_COUNT + 1];

// Each wait gives up after this long; a cold Wine start takes seconds.
static const DWORD StageTimeoutMs = 20000;
// How long the dialog stands before OK is pressed, as a user would look.
static const DWORD SettleMs = 300;

struct Program {
    char name[32];
    char path[MAX_PATH];
    char folder[MAX_PATH];
};

struct RunResult {
    double startUs, okUs, okRawUs, boxUs;
    SIZE_T peakBytes;
    DWORD exitCode;
};

static LARGE_INTEGER Frequency;

static double NowUs(void)
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return (double)now.QuadPart * 1e6 / (double)Frequency.QuadPart;
}

static void SamplePeak(HANDLE hProcess, SIZE_T *peak)
{
    PROCESS_MEMORY_COUNTERS counters;
    ZeroMemory(&counters, sizeof(counters));
    counters.cb = sizeof(counters);
    if (GetProcessMemoryInfo(hProcess, &counters, sizeof(counters)) &&
        counters.PeakWorkingSetSize > *peak)
        *peak = counters.PeakWorkingSetSize;
}

static void RunFailed(const Program *program, const char *what)
{
    fprintf(stderr, "bench_driver: %s: %s\n", program->name, what);
}

// One run of one program. FALSE (message on stderr) when a stage timed out.
static BOOL RunOnce(const Program *program, RunResult *result)
{
    ZeroMemory(result, sizeof(*result));
    PROCESS_INFORMATION process;

    // Started from its own folder, as from Explorer.
    double started = NowUs();
    if (!StartProgram(program->path, "", program->folder, &process)) {
        RunFailed(program, "CreateProcess failed");
        return FALSE;
    }
    CloseHandle(process.hThread);

    BOOL ok = FALSE;
    HWND hDlg = NULL, hMessage = NULL;
    double deadline = started + StageTimeoutMs * 1000.0;
    for (;;) {
        // Every program's dialog has an OK button, the tool's and the baselines'.
        FindDialogWindows(process.dwProcessId, IDOK, &hDlg, &hMessage);
        if (hDlg != NULL && IsWindowVisible(hDlg))
            break;
        if (hMessage != NULL) {
            RunFailed(program, "a message box came up before the dialog (pages missing?)");
            goto done;
        }
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
            RunFailed(program, "exited before showing its dialog");
            goto done;
        }
        if (NowUs() > deadline) {
            RunFailed(program, "no visible dialog");
            goto done;
        }
        SamplePeak(process.hProcess, &result->peakBytes);
        Sleep(1);
    }
    result->startUs = NowUs() - started;

    Sleep(SettleMs);
    SamplePeak(process.hProcess, &result->peakBytes);
    for (int i = 0; i < TICK_COUNT; i++) {
        HWND hBox = GetDlgItem(hDlg, TickBoxIds[i]);
        if (hBox != NULL)
            SendMessageA(hBox, BM_SETCHECK, Ticks[i] == '1' ? BST_CHECKED : BST_UNCHECKED, 0);
    }

    {
        // Posted, not sent: the OK handler's message box would block a send.
        double pressed = NowUs();
        PostMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(hDlg, IDOK));
        double boxWait = 0;
        deadline = pressed + StageTimeoutMs * 1000.0;
        for (;;) {
            DWORD wait = WaitForSingleObject(process.hProcess, 1);
            if (wait == WAIT_OBJECT_0)
                break;
            SamplePeak(process.hProcess, &result->peakBytes);
            HWND hShown;
            FindDialogWindows(process.dwProcessId, IDOK, &hShown, &hMessage);
            if (hMessage != NULL) {
                double shown = NowUs();
                if (result->boxUs == 0)
                    result->boxUs = shown - pressed;
                PostMessageA(hMessage, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                // Until the box is gone the time is the driver's, not the tool's.
                while (IsWindow(hMessage) && IsWindowVisible(hMessage) && NowUs() < deadline)
                    Sleep(0);
                boxWait += NowUs() - shown;
            }
            if (NowUs() > deadline) {
                RunFailed(program, "did not exit after OK");
                goto done;
            }
        }
        double exited = NowUs();
        result->okRawUs = exited - pressed;
        result->okUs = result->okRawUs - boxWait;
    }
    SamplePeak(process.hProcess, &result->peakBytes);
    GetExitCodeProcess(process.hProcess, &result->exitCode);
    ok = TRUE;

done:
    if (!ok) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 5000);
    }
    CloseHandle(process.hProcess);
    return ok;
}

static BOOL ParseProgram(const char *arg, Program *program)
{
    const char *equals = strchr(arg, '=');
    if (equals == NULL || equals == arg || (size_t)(equals - arg) >= sizeof(program->name) ||
        lstrlenA(equals + 1) >= MAX_PATH)
        return FALSE;
    lstrcpynA(program->name, arg, (int)(equals - arg) + 1);
    lstrcpyA(program->path, equals + 1);
    lstrcpyA(program->folder, program->path);
    char *slash = strrchr(program->folder, '\\');
    if (slash == NULL)
        return FALSE;
    *slash = '\0';
    return TRUE;
}

int main(int argc, char **argv)
{
    enum { MAX_PROGRAMS = 4 };
    Program programs[MAX_PROGRAMS];
    int rounds = argc > 1 ? atoi(argv[1]) : 0;
    int count = argc - 3;
    if (rounds < 1 || count < 1 || count > MAX_PROGRAMS || lstrlenA(argv[2]) != TICK_COUNT ||
        strspn(argv[2], "01") != TICK_COUNT) {
        fprintf(stderr, "usage: bench_driver ROUNDS TICKS NAME=EXE [NAME=EXE ...]\n");
        return 2;
    }
    lstrcpyA(Ticks, argv[2]);
    for (int i = 0; i < count; i++) {
        if (!ParseProgram(argv[i + 3], &programs[i])) {
            fprintf(stderr, "bench_driver: bad program argument %s\n", argv[i + 3]);
            return 2;
        }
    }
    QueryPerformanceFrequency(&Frequency);

    RunResult result;
    for (int i = 0; i < count; i++) {
        if (!RunOnce(&programs[i], &result))
            return 1;
    }
    for (int round = 1; round <= rounds; round++) {
        for (int k = 0; k < count; k++) {
            // Odd rounds run the list forwards, even rounds backwards.
            const Program *program = &programs[round % 2 ? k : count - 1 - k];
            if (!RunOnce(program, &result))
                return 1;
            printf("run\t%s\t%d\t%.0f\t%.0f\t%.0f\t%.0f\t%lu\t%lu\n", program->name, round,
                   result.startUs, result.okUs, result.okRawUs, result.boxUs,
                   (unsigned long)(result.peakBytes / 1024), (unsigned long)result.exitCode);
            fflush(stdout);
        }
    }
    return 0;
}
