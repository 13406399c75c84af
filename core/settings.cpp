// The load pass and the apply pass that tie the integrations together.
#include "core/integration_table.h"
#include "core/path_join.h"

// The folder of the running executable, in its long form (as the module file
// name gives it) and its 8.3 form. FALSE when either can't be had whole.
static BOOL GetToolFolders(LPSTR longFolder, LPSTR shortFolder)
{
    // A name that fills the buffer has been cut short.
    DWORD length = GetModuleFileNameA(NULL, longFolder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return FALSE;
    if (!PathRemoveFileSpecA(longFolder))
        return FALSE;

    // GetShortPathNameA gives the size it needs when the buffer is short.
    length = GetShortPathNameA(longFolder, shortFolder, MAX_PATH);
    return length != 0 && length < MAX_PATH;
}

// What the load pass could not look at: bit i for entry row i, and this
// one for the shortcut. The silent pass leaves those alone.
enum { UNSEEN_SHORTCUT = 1 << MENU_ENTRY_COUNT };

static void ShowOutcome(HWND hDlg, LPCSTR text, UINT icon)
{
    MessageBoxA(hDlg, text, MessageCaption, MB_OK | icon);
}

static int ApplyPass(HWND hDlg, int report, int unseen);

void LoadSettings(HWND hDlg)
{
    int unseen = ScanMenuEntries(hDlg);
    if (SyncSendToCheck(hDlg, IDC_SENDTO, SendToValueName) < 0)
        unseen |= UNSEEN_SHORTCUT;
    if (ApplyPass(hDlg, 0, unseen) == 0) {
        EnableWindow(GetDlgItem(hDlg, IDOK), FALSE);
        ShowOutcome(hDlg, NotFoundMessage, MB_ICONERROR);
    }
}

int ApplySettings(HWND hDlg, int report)
{
    return ApplyPass(hDlg, report, 0);
}

static int ApplyPass(HWND hDlg, int report, int unseen)
{
    char longFolder[MAX_PATH];
    char shortFolder[MAX_PATH];
    BOOL haveFolder = GetToolFolders(longFolder, shortFolder);
    BOOL writeFailed = FALSE;

    // Without its own folder the tool can find no page: nothing that points
    // into that folder is written or removed.
    int result = 0;
    if (haveFolder)
        result = ApplyMenuEntries(hDlg, shortFolder, unseen, &writeFailed);
    if (!(unseen & UNSEEN_SHORTCUT))
        ApplySendToShortcut(hDlg, IDC_SENDTO, SendToValueName, &writeFailed);

    if (!report)
        return result;

    if (!haveFolder || !WriteDataPathScript(hDlg, longFolder))
        writeFailed = TRUE;

    if (result == 0)
        ShowOutcome(hDlg, NotFoundMessage, MB_ICONERROR);
    else if (writeFailed)
        ShowOutcome(hDlg, PartialFailureMessage, MB_ICONERROR);
    else
        ShowOutcome(hDlg, SuccessMessage, MB_ICONINFORMATION);
    return result;
}
