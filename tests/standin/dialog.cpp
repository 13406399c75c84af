// Stand-in windows: a dialog with the program's check boxes and buttons,
// their check and enabled states, and message boxes.

#include <memory>

#include "tests/standin/internal.h"
#include "tests/support/dialog_controls.h"

// Keeps the simulated windows as records in one list and uses a record's address as its HWND.
// StandinCreateDialog adds a dialog and five controls that name it as parent; the Windows calls
// then look a handle up in the list before touching it, so an unknown or NULL handle gets a
// failure answer instead of being followed. Each Windows call first passes a record of itself to
// StandinStartCall, which can tell it to fail. StandinResetDialogs frees all the records, and with
// them every handle given out.
struct HWND__ {
    int id;            // 0 for the dialog itself
    HWND__ *parent;
    UINT check;
    BOOL enabled;
};

namespace {

// Held by pointer because the handles are addresses: growing the vector moves the pointers but not
// the records.
std::vector<std::unique_ptr<HWND__>> windows;  // all freed at reset

HWND__ *FindWindowRecord(HWND window)
{
    for (auto &w : windows) {
        // Compares addresses only and never reads through window, which may be a handle freed by a
        // reset.
        if (w.get() == window)
            return w.get();
    }
    return NULL;
}

HWND__ *FindControl(HWND dialog, int id)
{
    for (auto &w : windows) {
        // Dialogs have a NULL parent and id 0, so without the NULL test a search for (NULL, 0)
        // would return a dialog as if it were a control.
        if (w->parent == dialog && dialog != NULL && w->id == id)
            return w.get();
    }
    return NULL;
}

HWND__ *NewWindow(int id, HWND__ *parent)
{
    windows.push_back(std::unique_ptr<HWND__>(
        new HWND__{ id, parent, BST_UNCHECKED, TRUE }));
    return windows.back().get();
}

}  // namespace

void StandinResetDialogs(void)
{
    windows.clear();
}

HWND StandinCreateDialog(void)
{
    HWND__ *dialog = NewWindow(0, NULL);
    for (const TestControl &control : DialogControls)
        NewWindow(control.id, dialog);
    return dialog;
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem)
{
    StandinCall asked = StandinCallNamed("GetDlgItem");
    DWORD error;
    if (StandinStartCall(asked, ERROR_CONTROL_ID_NOT_FOUND, &error)) {
        StandinSetError(error);
        return NULL;
    }
    HWND__ *control = FindControl(hDlg, nIDDlgItem);
    // The error tells a known window without such a control from a handle that is no window at
    // all.
    if (control == NULL)
        StandinSetError(FindWindowRecord(hDlg) != NULL ? ERROR_CONTROL_ID_NOT_FOUND
                                                    : ERROR_INVALID_WINDOW_HANDLE);
    return control;
}

LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;  // no message answered here has one
    StandinCall asked = StandinCallNamed("SendMessageA");
    asked.hWnd = hWnd;
    // A message that does not arrive is answered with 0.
    if (StandinStartCall(asked, ERROR_INVALID_WINDOW_HANDLE, NULL))
        return 0;
    HWND__ *w = FindWindowRecord(hWnd);
    if (w == NULL)
        return 0;
    switch (Msg) {
    case BM_GETCHECK:
        return w->check;
    case BM_SETCHECK:
        // Stored as given, so BM_GETCHECK and IsDlgButtonChecked return the same value.
        w->check = (UINT)wParam;
        return 0;
    default:
        return 0;
    }
}

UINT IsDlgButtonChecked(HWND hDlg, int nIDButton)
{
    StandinCall asked = StandinCallNamed("IsDlgButtonChecked");
    if (StandinStartCall(asked, ERROR_INVALID_WINDOW_HANDLE, NULL))
        return 0;
    HWND__ *control = FindControl(hDlg, nIDButton);
    // A missing control reads as 0, the same as BST_UNCHECKED.
    return control != NULL ? control->check : 0;
}

BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck)
{
    StandinCall asked = StandinCallNamed("CheckDlgButton");
    DWORD error;
    if (StandinStartCall(asked, ERROR_INVALID_WINDOW_HANDLE, &error)) {
        StandinSetError(error);
        return FALSE;
    }
    HWND__ *control = FindControl(hDlg, nIDButton);
    if (control == NULL)
        return FALSE;
    control->check = uCheck;
    return TRUE;
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable)
{
    StandinCall asked = StandinCallNamed("EnableWindow");
    asked.hWnd = hWnd;
    asked.bEnable = bEnable;
    if (StandinStartCall(asked, ERROR_INVALID_WINDOW_HANDLE, NULL))
        return FALSE;
    HWND__ *w = FindWindowRecord(hWnd);
    if (w == NULL)
        return FALSE;
    // Non-zero when the window was disabled before.
    BOOL wasDisabled = !w->enabled;
    // Reduced to 0 or 1, whatever non-zero value the caller passes.
    w->enabled = bEnable != FALSE;
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hWnd)
{
    StandinCall asked = StandinCallNamed("IsWindowEnabled");
    asked.hWnd = hWnd;
    // The answer is not used: this call has no failure value, so the window's real state is
    // returned.
    StandinStartCall(asked, 0, NULL);
    HWND__ *w = FindWindowRecord(hWnd);
    return w != NULL && w->enabled;
}

// Shown, and the user pressed OK; or failed where a test says.
static int ShowMessageBox(StandinCall asked)
{
    DWORD error;
    if (StandinStartCall(asked, ERROR_NOT_ENOUGH_MEMORY, &error)) {
        StandinSetError(error);
        return 0;
    }
    return IDOK;
}

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    StandinCall asked = StandinCallNamed("MessageBoxA");
    asked.hWnd = hWnd;
    asked.lpText = StandinText(lpText);
    asked.lpCaption = StandinText(lpCaption);
    asked.uType = uType;
    return ShowMessageBox(asked);
}

int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType)
{
    StandinCall asked = StandinCallNamed("MessageBoxW");
    asked.hWnd = hWnd;
    asked.lpText = lpText != NULL ? StandinUtf8(lpText) : "";
    asked.lpCaption = lpCaption != NULL ? StandinUtf8(lpCaption) : "";
    asked.uType = uType;
    return ShowMessageBox(asked);
}

INT_PTR DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                        DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
    (void)dwInitParam;  // no test reads it
    StandinCall asked = StandinCallNamed("DialogBoxParamA");
    asked.hInstance = hInstance;
    asked.lpTemplateName = lpTemplateName;
    asked.hWndParent = hWndParent;
    asked.lpDialogFunc = lpDialogFunc;
    DWORD error;
    if (StandinStartCall(asked, ERROR_NOT_ENOUGH_MEMORY, &error)) {
        // -1, as for any failure but an owner that is not a window (0).
        StandinSetError(error);
        return -1;
    }
    return IDCANCEL;
}

// The one icon LoadIconA gives.
struct HICON__ {
    int unused;
};
static HICON__ icon;

HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName)
{
    (void)hInstance;
    (void)lpIconName;
    DWORD error;
    if (StandinStartCall(StandinCallNamed("LoadIconA"), ERROR_NOT_ENOUGH_MEMORY, &error)) {
        StandinSetError(error);
        return NULL;
    }
    return &icon;
}

BOOL EndDialog(HWND hDlg, INT_PTR nResult)
{
    (void)nResult;
    DWORD error;
    if (StandinStartCall(StandinCallNamed("EndDialog"), ERROR_INVALID_WINDOW_HANDLE, &error) ||
        FindWindowRecord(hDlg) == NULL) {
        StandinSetError(error);
        return FALSE;
    }
    return TRUE;
}
