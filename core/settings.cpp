// The load pass and the apply pass that tie the integrations together.
#include "core/integration_table.h"
#include "core/path_join.h"

// The longest name joined to a form of the tool folder: path.js to the
// first, the pages to the second.
static int LongestName(BOOL pages)
{
    if (!pages)
        return lstrlenA(ScriptFileName);
    int longest = 0;
    for (int row = 0; row < MENU_ENTRY_COUNT; row++) {
        int length = lstrlenA(MenuEntryTable[row].pageName);
        if (length > longest)
            longest = length;
    }
    return longest;
}

// The folder of the running executable in its two forms: pathFolder for
// path.js, as the module file name gives it where that is exactly the
// folder (else its 8.3 form: a long form too long for MAX_PATH bytes, or
// one the code page cannot say), and pageFolder for the entries, its 8.3
// form. FORM_FAILED when the module file name can't be had; FORM_UNSAYABLE
// when the code page can name the folder in neither form, or Windows gives
// no 8.3 form that is this very folder, so that the ANSI name would be
// another folder or none.
static PathForm GetToolFolders(LPSTR pathFolder, LPSTR pageFolder)
{
    WCHAR wideFolder[MAX_PATH];
    DWORD length = GetModuleFileNameW(NULL, wideFolder, MAX_PATH);
    // A name that fills the buffer has been cut short.
    if (length == 0 || length >= MAX_PATH)
        return FORM_FAILED;
    // A UTF-16 path has no trail bytes: its last backslash ends the folder.
    DWORD cut = length;
    while (cut > 0 && wideFolder[cut - 1] != '\\')
        cut--;
    if (cut == 0)
        return FORM_FAILED;
    // The root keeps its backslash, as PathRemoveFileSpecA keeps it.
    wideFolder[cut > 3 ? cut - 1 : cut] = 0;

    // The ANSI name may not fit where the UTF-16 one does: the 8.3 form
    // is then the only one.
    length = GetModuleFileNameA(NULL, pathFolder, MAX_PATH);
    if (length == 0)
        return FORM_FAILED;
    if (length >= MAX_PATH) {
        // Only the file name did not fit: the folder reads as the ANSI
        // calls convert it, best fit and all, or as "" where it does not
        // fit either.
        if (WideCharToMultiByte(CP_ACP, 0, wideFolder, -1, pathFolder, MAX_PATH, NULL,
                                NULL) == 0)
            pathFolder[0] = '\0';
    } else if (!PathRemoveFileSpecA(pathFolder)) {
        return FORM_FAILED;
    }
    // One separator between the folder and the name joined to it.
    PathForm form = MakeExactAnsiPath(wideFolder, pathFolder, 1 + LongestName(FALSE));
    if (form != FORM_EXACT)
        return form;
    // The entries name the pages through the 8.3 form alone.
    return GetExactShortPath(wideFolder, pageFolder, 1 + LongestName(TRUE));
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
    // Either may hold the 8.3 form (see GetToolFolders).
    char pathFolder[MAX_PATH];
    char pageFolder[MAX_PATH];

    // Without its own folder the tool can find no page: nothing that points
    // into that folder is written or removed. A folder the code page cannot
    // name is there all the same, with its pages: not found would be untrue.
    PathForm folderForm = GetToolFolders(pathFolder, pageFolder);
    BOOL haveFolder = folderForm == FORM_EXACT;
    if (haveFolder)
        ApplyMenuEntries(hDlg, pageFolder, outcome);
    else if (folderForm == FORM_UNSAYABLE)
        outcome->writeFailed = TRUE;
    else
        outcome->notFound = TRUE;
    ApplySendToShortcut(hDlg, IDC_SENDTO, SendToValueName, outcome);

    if (report && (!haveFolder || !WriteDataPathScript(hDlg, pathFolder)))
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

int CheckCodePage(void)
{
    if (GetACP() == 932)
        return 1;
    MessageBoxW(NULL, OtherCodePageMessage, WideMessageCaption, MB_OK | MB_ICONWARNING);
    return 0;
}
