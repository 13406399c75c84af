// The load pass and the apply pass that tie the integrations together.
#include "core/integration_table.h"
#include "core/path_join.h"

// The folder of the running executable, in its long form (as the module file
// name gives it) and its 8.3 form. FORM_FAILED when either can't be had
// whole; FORM_UNSAYABLE when the code page can name the folder in neither
// form, so that the ANSI name would be another folder or none.
static PathForm GetToolFolders(LPSTR longFolder, LPSTR shortFolder)
{
    // A name that fills the buffer has been cut short.
    DWORD length = GetModuleFileNameA(NULL, longFolder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return FORM_FAILED;
    WCHAR wideName[MAX_PATH];
    length = GetModuleFileNameW(NULL, wideName, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return FORM_FAILED;
    PathForm form = MakeExactAnsiPath(wideName, longFolder);
    if (form != FORM_EXACT)
        return form;
    if (!PathRemoveFileSpecA(longFolder))
        return FORM_FAILED;

    // GetShortPathNameA gives the size it needs when the buffer is short.
    length = GetShortPathNameA(longFolder, shortFolder, MAX_PATH);
    return length != 0 && length < MAX_PATH ? FORM_EXACT : FORM_FAILED;
}

static void ShowOutcome(HWND hDlg, LPCSTR text, UINT icon)
{
    MessageBoxA(hDlg, text, MessageCaption, MB_OK | icon);
}

// A pass may look at a removable drive with no disk in it, or write to a
// write-protected one: Windows' own "no disk" box would stop the pass over
// the dialog, so the pass keeps it away and gets the error instead. The
// user's other error-mode flags stay.
static UINT BeginQuietPass(void)
{
    UINT userMode = SetErrorMode(SEM_FAILCRITICALERRORS);
    SetErrorMode(userMode | SEM_FAILCRITICALERRORS);
    return userMode;
}

static void EndQuietPass(UINT userMode)
{
    SetErrorMode(userMode);
}

// Applies every choice the boxes hold, except what outcome marks unseen,
// and fills outcome; with report, also writes path.js.
static void ApplyChoices(HWND hDlg, int report, PassOutcome *outcome)
{
    char longFolder[MAX_PATH];
    char shortFolder[MAX_PATH];

    // Without its own folder the tool can find no page: nothing that points
    // into that folder is written or removed. A folder the code page cannot
    // name is there all the same, with its pages: not found would be untrue.
    PathForm folderForm = GetToolFolders(longFolder, shortFolder);
    BOOL haveFolder = folderForm == FORM_EXACT;
    if (haveFolder)
        ApplyMenuEntries(hDlg, shortFolder, outcome);
    else if (folderForm == FORM_UNSAYABLE)
        outcome->writeFailed = TRUE;
    else
        outcome->notFound = TRUE;
    ApplySendToShortcut(hDlg, IDC_SENDTO, SendToValueName, outcome);

    if (report && (!haveFolder || !WriteDataPathScript(hDlg, longFolder)))
        outcome->writeFailed = TRUE;
}

void LoadSettings(HWND hDlg)
{
    PassOutcome outcome = { FALSE, FALSE, 0 };
    UINT userMode = BeginQuietPass();
    ScanMenuEntries(hDlg, &outcome);
    SyncSendToCheck(hDlg, IDC_SENDTO, SendToValueName, &outcome);
    ApplyChoices(hDlg, 0, &outcome);
    EndQuietPass(userMode);

    if (outcome.notFound) {
        EnableWindow(GetDlgItem(hDlg, IDOK), FALSE);
        ShowOutcome(hDlg, NotFoundMessage, MB_ICONERROR);
    }
}

int ApplySettings(HWND hDlg, int report)
{
    PassOutcome outcome = { FALSE, FALSE, 0 };
    UINT userMode = BeginQuietPass();
    ApplyChoices(hDlg, report, &outcome);
    EndQuietPass(userMode);

    if (report) {
        if (outcome.notFound)
            ShowOutcome(hDlg, NotFoundMessage, MB_ICONERROR);
        else if (outcome.writeFailed)
            ShowOutcome(hDlg, PartialFailureMessage, MB_ICONERROR);
        else
            ShowOutcome(hDlg, SuccessMessage, MB_ICONINFORMATION);
    }
    return outcome.notFound ? 0 : 1;
}
