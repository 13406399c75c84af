// Stand-in windows: a dialog with the program's check boxes and buttons,
// their check and enabled states, and the message boxes shown.
#include <stdio.h>
#include <string.h>

#include <memory>

#include "tests/standin/internal.h"
#include "res/resource.h"

struct HWND__ {
    int id;            // 0 for the dialog itself
    HWND__ *parent;
    UINT check;
    BOOL enabled;
};

namespace {

std::vector<std::unique_ptr<HWND__>> windows;  // all freed at reset
std::vector<StandinMessageBox> messageBoxes;

HWND__ *FindWindowRecord(HWND window)
{
    for (auto &w : windows) {
        if (w.get() == window)
            return w.get();
    }
    return NULL;
}

HWND__ *FindControl(HWND dialog, int id)
{
    for (auto &w : windows) {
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
    messageBoxes.clear();
}

HWND StandinCreateDialog(void)
{
    HWND__ *dialog = NewWindow(0, NULL);
    const int ids[] = { IDC_VIEW_IMAGE, IDC_LIST_IMAGES, IDC_SENDTO, IDOK, IDCANCEL };
    for (int id : ids)
        NewWindow(id, dialog);
    return dialog;
}

int StandinMessageBoxCount(void)
{
    return (int)messageBoxes.size();
}

const StandinMessageBox *StandinMessageBoxAt(int index)
{
    if (index < 0 || index >= (int)messageBoxes.size())
        return NULL;
    return &messageBoxes[index];
}

void StandinClearMessageBoxes(void)
{
    messageBoxes.clear();
}

HWND GetDlgItem(HWND dialog, int id)
{
    DWORD error;
    if (StandinUnloggedFault("GetDlgItem", ERROR_CONTROL_ID_NOT_FOUND, &error)) {
        SetLastError(error);
        return NULL;
    }
    HWND__ *control = FindControl(dialog, id);
    if (control == NULL)
        SetLastError(FindWindowRecord(dialog) != NULL ? ERROR_CONTROL_ID_NOT_FOUND
                                                      : ERROR_INVALID_WINDOW_HANDLE);
    return control;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    DWORD error;
    // A message that does not arrive is answered with 0.
    BOOL fail = StandinUnloggedFault("SendMessageA", ERROR_INVALID_WINDOW_HANDLE, &error);
    HWND__ *w = FindWindowRecord(window);
    StandinLastAsked().type = message;
    StandinLastAsked().flags = w != NULL ? (DWORD)w->id : 0;
    StandinLastAsked().count = (LONG)wParam;
    if (fail)
        return 0;
    if (w == NULL)
        return 0;
    switch (message) {
    case BM_GETCHECK:
        return w->check;
    case BM_SETCHECK:
        w->check = (UINT)wParam;
        return 0;
    default:
        return 0;
    }
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    DWORD error;
    if (StandinUnloggedFault("IsDlgButtonChecked", ERROR_INVALID_WINDOW_HANDLE, &error))
        return 0;
    HWND__ *control = FindControl(dialog, id);
    return control != NULL ? control->check : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    DWORD error;
    BOOL fail = StandinUnloggedFault("CheckDlgButton", ERROR_INVALID_WINDOW_HANDLE, &error);
    StandinLastAsked().flags = (DWORD)id;
    StandinLastAsked().count = (LONG)check;
    if (fail) {
        SetLastError(error);
        return FALSE;
    }
    HWND__ *control = FindControl(dialog, id);
    if (control == NULL)
        return FALSE;
    control->check = check;
    return TRUE;
}

BOOL EnableWindow(HWND window, BOOL enable)
{
    DWORD error;
    BOOL fail = StandinUnloggedFault("EnableWindow", ERROR_INVALID_WINDOW_HANDLE, &error);
    HWND__ *w = FindWindowRecord(window);
    StandinLastAsked().flags = w != NULL ? (DWORD)w->id : 0;
    StandinLastAsked().options = (DWORD)enable;
    if (fail)
        return FALSE;
    if (w == NULL)
        return FALSE;
    // Non-zero when the window was disabled before.
    BOOL wasDisabled = !w->enabled;
    w->enabled = enable != FALSE;
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND window)
{
    HWND__ *w = FindWindowRecord(window);
    return w != NULL && w->enabled;
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    DWORD error;
    BOOL fail = StandinFault("MessageBoxA", ERROR_NOT_ENOUGH_MEMORY, &error);
    StandinLastAsked().subject = text != NULL ? text : "";
    StandinLastAsked().type = type;
    if (fail) {
        SetLastError(error);
        return 0;
    }
    StandinMessageBox shown;
    shown.owner = owner;
    snprintf(shown.text, sizeof(shown.text), "%s", text != NULL ? text : "");
    snprintf(shown.caption, sizeof(shown.caption), "%s", caption != NULL ? caption : "Error");
    shown.type = type;
    messageBoxes.push_back(shown);
    return IDOK;
}
