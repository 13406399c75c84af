// The end-to-end driver's hands and eyes on the tool's windows.
#include "tests/e2e/tool_windows.h"

#include <string.h>

#include <string>

#include "res/resource.h"
#include "tests/support/expected_texts.h"
#include "tests/support/machine.h"

// The tool's dialog is the one with its first box.
void FindToolWindows(Tool *tool, HWND *hBox)
{
    HWND hDlg;
    FindDialogWindows(tool->pi.dwProcessId, IDC_VIEW_IMAGE, &hDlg, hBox);
    if (hDlg)
        tool->hDlg = hDlg;
}

// Waits until the tool's thread has handled everything sent to it so far.
void Settle(HWND hWnd)
{
    DWORD_PTR result;
    SendMessageTimeoutA(hWnd, WM_NULL, 0, 0, SMTO_NORMAL, WaitLimit, &result);
    Sleep(100);  // let the X server show the last painting
}

static void StartTool(Tool *tool, LPCSTR toolFolder, LPCSTR arguments, LPCSTR currentDirectory)
{
    char exe[MAX_PATH];
    lstrcpyA(exe, JoinForTest(toolFolder, "lq_setup.exe").c_str());
    memset(tool, 0, sizeof(*tool));
    if (!StartProgram(exe, arguments, currentDirectory, &tool->pi))
        FixtureFailed("cannot start %s (error %lu)", exe, GetLastError());
    WaitForInputIdle(tool->pi.hProcess, WaitLimit);
}

static void KillTool(Tool *tool)
{
    TerminateProcess(tool->pi.hProcess, 99);
    WaitForSingleObject(tool->pi.hProcess, WaitLimit);
}

// Waits for a message box of the tool or, where dialogWillDo, its visible
// settings dialog; *seen says whether either came up before the tool ended
// or the limit. Returns the message box or NULL.
static HWND WaitForToolWindow(Tool *tool, BOOL dialogWillDo, BOOL *seen)
{
    *seen = TRUE;
    for (DWORD started = GetTickCount(); !TimeIsUp(started, WaitLimit);) {
        HWND hBox = NULL;
        FindToolWindows(tool, &hBox);
        if (hBox) {
            Settle(hBox);
            return hBox;
        }
        if (dialogWillDo && tool->hDlg && IsWindowVisible(tool->hDlg)) {
            Settle(tool->hDlg);
            FindToolWindows(tool, &hBox);
            return hBox;
        }
        if (WaitForSingleObject(tool->pi.hProcess, 50) == WAIT_OBJECT_0)
            break;
    }
    *seen = FALSE;
    return NULL;
}

// Waits for the next thing the user sees: a message box of the tool, or
// its visible settings dialog. Returns the message box or NULL.
HWND WaitForWindows_(int line, Tool *tool)
{
    BOOL seen;
    HWND hBox = WaitForToolWindow(tool, TRUE, &seen);
    if (!seen)
        Fail(line, "neither the dialog nor a message box came up");
    return hBox;
}

// Waits for a message box of the tool after something that brings one up
// (設定する, Enter): the dialog is already there, so it says nothing.
// Returns the box, or NULL when none came up before the tool ended or the
// limit.
HWND WaitForMessageBox(Tool *tool)
{
    BOOL seen;
    return WaitForToolWindow(tool, FALSE, &seen);
}

static BOOL SendTimeout(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR *result)
{
    return SendMessageTimeoutA(hWnd, message, wParam, lParam, SMTO_NORMAL, WaitLimit, result) != 0;
}

int CheckState(Tool *tool, int id)
{
    DWORD_PTR state = 0xdeadbeef;
    if (!SendTimeout(GetDlgItem(tool->hDlg, id), BM_GETCHECK, 0, 0, &state))
        return -1;
    return (int)state;
}

// The dialog as the user sees it: visible, the boxes' states, OK enabled.
void ExpectDialog_(int line, Tool *tool, int view, int list, int sendTo, BOOL okEnabled)
{
    if (!tool->hDlg || !IsWindowVisible(tool->hDlg)) {
        Fail(line, "settings dialog not visible");
        return;
    }
    int expected[3] = { view, list, sendTo };
    for (int i = 0; i < 3; i++) {
        int state = CheckState(tool, IDC_VIEW_IMAGE + i);
        CHECK(state == expected[i], "box %d: state %d, expected %d", IDC_VIEW_IMAGE + i, state, expected[i]);
    }
    BOOL enabled = IsWindowEnabled(GetDlgItem(tool->hDlg, IDOK)) != 0;
    CHECK(enabled == okEnabled, "OK enabled %d, expected %d", enabled, okEnabled);
}

// Whether hIcon, drawn size by size pixels, is on the screen with its top
// left corner somewhere in area. Only its opaque pixels count: those that
// come out the same drawn on black and on white.
static BOOL IconShownIn(HICON hIcon, int size, const RECT *area)
{
    int width = area->right - area->left + size, height = area->bottom - area->top + size;
    HDC hScreen = GetDC(NULL);
    HDC hShown = CreateCompatibleDC(hScreen);
    HBITMAP hShownBitmap = CreateCompatibleBitmap(hScreen, width, height);
    HGDIOBJ oldShown = SelectObject(hShown, hShownBitmap);
    BitBlt(hShown, 0, 0, width, height, hScreen, area->left, area->top, SRCCOPY);

    HDC hDrawn = CreateCompatibleDC(hScreen);
    HBITMAP hDrawnBitmap = CreateCompatibleBitmap(hScreen, 2 * size, size);
    HGDIOBJ oldDrawn = SelectObject(hDrawn, hDrawnBitmap);
    RECT left = { 0, 0, size, size }, right = { size, 0, 2 * size, size };
    FillRect(hDrawn, &left, (HBRUSH)GetStockObject(BLACK_BRUSH));
    FillRect(hDrawn, &right, (HBRUSH)GetStockObject(WHITE_BRUSH));
    DrawIconEx(hDrawn, 0, 0, hIcon, size, size, 0, NULL, DI_NORMAL);
    DrawIconEx(hDrawn, size, 0, hIcon, size, size, 0, NULL, DI_NORMAL);

    // The icon's pixels, once; NOT_OPAQUE where it lets the background through.
    const COLORREF NOT_OPAQUE = 0xFFFFFFFF;
    static COLORREF pixels[64 * 64];
    int opaque = 0;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            COLORREF onBlack = GetPixel(hDrawn, x, y), onWhite = GetPixel(hDrawn, size + x, y);
            pixels[y * size + x] = onBlack == onWhite ? onBlack : NOT_OPAQUE;
            opaque += onBlack == onWhite;
        }

    BOOL found = FALSE;
    for (int top = 0; top + size <= height && !found && opaque > 0; top++)
        for (int leftEdge = 0; leftEdge + size <= width && !found; leftEdge++) {
            BOOL same = TRUE;
            for (int y = 0; y < size && same; y++)
                for (int x = 0; x < size && same; x++)
                    if (pixels[y * size + x] != NOT_OPAQUE &&
                        GetPixel(hShown, leftEdge + x, top + y) != pixels[y * size + x])
                        same = FALSE;
            found = same;
        }

    SelectObject(hDrawn, oldDrawn);
    DeleteObject(hDrawnBitmap);
    DeleteDC(hDrawn);
    SelectObject(hShown, oldShown);
    DeleteObject(hShownBitmap);
    DeleteDC(hShown);
    ReleaseDC(NULL, hScreen);
    return found;
}

enum IconKind { ICON_NONE, ICON_ERROR, ICON_INFORMATION, ICON_WARNING, ICON_QUESTION, ICON_OTHER };
static const char *IconKindName[] = { "none", "error", "information", "warning", "question", "other" };

// Tells which standard icon a message box shows by finding each standard
// icon's pixels on the screen where the box's icon control is. A busy X
// server may not have drawn it yet: it is looked for until the limit.
static IconKind ReadIconKind(HWND hIcon)
{
    if (!hIcon || !IsWindowVisible(hIcon))
        return ICON_NONE;
    RECT area;
    GetWindowRect(hIcon, &area);
    int size = GetSystemMetrics(SM_CXICON);
    area.right = area.left + 1;  // drawn at the control's corner
    area.bottom = area.top + 1;
    static const LPCSTR candidates[] = { IDI_HAND, IDI_ASTERISK, IDI_EXCLAMATION, IDI_QUESTION };
    for (DWORD started = GetTickCount(); !TimeIsUp(started, WaitLimit);) {
        for (int c = 0; c < 4; c++)
            if (IconShownIn(LoadIconA(NULL, candidates[c]), size, &area))
                return (IconKind)(ICON_ERROR + c);
        Sleep(50);
    }
    return ICON_OTHER;
}

struct BoxView {
    char text[1024];
    char caption[256];
    WCHAR wideText[1024];  // the same read in UTF-16
    WCHAR wideCaption[256];
    IconKind icon;
    int buttons;
    char button[64];
    HWND hButton;
};

struct ChildContext {
    BoxView *view;
    HWND hIcon;
};

static BOOL CALLBACK ReadBoxChild(HWND hWnd, LPARAM lParam)
{
    ChildContext *context = (ChildContext *)lParam;
    char className[64];
    GetClassNameA(hWnd, className, sizeof(className));
    if (!IsWindowVisible(hWnd))
        return TRUE;
    if (!lstrcmpiA(className, "Static")) {
        if ((GetWindowLongA(hWnd, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            context->hIcon = hWnd;
        else {
            GetWindowTextA(hWnd, context->view->text, sizeof(context->view->text));
            GetWindowTextW(hWnd, context->view->wideText, 1024);
        }
    } else if (!lstrcmpiA(className, "Button")) {
        context->view->buttons++;
        context->view->hButton = hWnd;
        GetWindowTextA(hWnd, context->view->button, sizeof(context->view->button));
    }
    return TRUE;
}

// Presses the OK button of a message box (what: which) and waits for it to go.
static void PressOkOnBox(int line, HWND hBox, HWND hButton, const char *what)
{
    Step("press OK on the %s", what);
    if (hButton)
        PostMessageA(hButton, BM_CLICK, 0, 0);
    for (DWORD started = GetTickCount(); IsWindow(hBox) && !TimeIsUp(started, WaitLimit);)
        Sleep(50);
    CHECK(!IsWindow(hBox), "%s still there", what);
}

// Reads the message box the user now sees, checks it, and presses its OK.
// dialogShown: whether the settings dialog must be visible behind it.
void ExpectMessage_(int line, Tool *tool, HWND hBox, Message message, BOOL dialogShown)
{
    static const char *texts[] = { ExpectedSuccessMessage, ExpectedNotFoundMessage, ExpectedPartialFailureMessage };
    static const IconKind icons[] = { ICON_INFORMATION, ICON_ERROR, ICON_ERROR };
    if (!hBox) {
        Fail(line, "no message box");
        return;
    }
    BoxView view;
    memset(&view, 0, sizeof(view));
    GetWindowTextA(hBox, view.caption, sizeof(view.caption));
    ChildContext context = { &view, NULL };
    EnumChildWindows(hBox, ReadBoxChild, (LPARAM)&context);
    view.icon = ReadIconKind(context.hIcon);

    CheckText_(line, "message", texts[message], view.text);
    CheckText_(line, "message caption", ExpectedCaption, view.caption);
    CHECK(view.icon == icons[message], "message icon %s, expected %s", IconKindName[view.icon],
          IconKindName[icons[message]]);
    CHECK(view.buttons == 1 && !lstrcmpA(view.button, ExpectedMessageButton),
          "message buttons: %d, last \"%s\"; expected %s only", view.buttons, view.button, ExpectedMessageButton);
    CHECK(GetWindow(hBox, GW_OWNER) == tool->hDlg, "message box not owned by the settings dialog");
    BOOL shown = tool->hDlg && IsWindowVisible(tool->hDlg);
    CHECK(shown == dialogShown, "dialog visible %d behind the message, expected %d", shown, dialogShown);

    PressOkOnBox(line, hBox, view.hButton, "message");
}

// A UTF-16 text in UTF-8, for comparing with the expected texts.
static std::string Utf8(LPCWSTR wide)
{
    char bytes[4096];
    if (WideCharToMultiByte(CP_UTF8, 0, wide, -1, bytes, sizeof(bytes), NULL, NULL) == 0)
        return "(not convertible)";
    return bytes;
}

void ExpectRefusal_(int line, Tool *tool, HWND hBox)
{
    if (!hBox) {
        Fail(line, "no message box");
        return;
    }
    BoxView view;
    memset(&view, 0, sizeof(view));
    GetWindowTextW(hBox, view.wideCaption, 256);
    ChildContext context = { &view, NULL };
    EnumChildWindows(hBox, ReadBoxChild, (LPARAM)&context);
    view.icon = ReadIconKind(context.hIcon);

    CheckText_(line, "refusal, in UTF-16 (shown here in UTF-8)", ExpectedOtherCodePageMessage,
               Utf8(view.wideText).c_str());
    CheckText_(line, "refusal caption, in UTF-16", ExpectedWideCaption, Utf8(view.wideCaption).c_str());
    CHECK(view.icon == ICON_WARNING, "refusal icon %s, expected warning", IconKindName[view.icon]);
    CHECK(view.buttons == 1 && !lstrcmpA(view.button, ExpectedMessageButton),
          "refusal buttons: %d, last \"%s\"; expected %s only", view.buttons, view.button, ExpectedMessageButton);
    CHECK(GetWindow(hBox, GW_OWNER) == NULL, "the refusal is owned by a window");
    CHECK(tool->hDlg == NULL, "the settings dialog was made");

    PressOkOnBox(line, hBox, view.hButton, "refusal");
}

void OpenExpectingRefusal_(int line, Tool *tool, LPCSTR toolFolder, LPCSTR currentDirectory)
{
    Step("open %s\\lq_setup.exe from %s: the refusal, in UTF-16, comes up", toolFolder, currentDirectory);
    StartTool(tool, toolFolder, "", currentDirectory);
    ExpectRefusal_(line, tool, WaitForMessageBox(tool));
}

// Waits for the dialog of a tool just started; a message box before it is
// a failure, read and closed.
static void ExpectQuietOpening(int line, Tool *tool)
{
    HWND hBox = WaitForWindows_(line, tool);
    if (hBox) {
        char text[512] = "";
        GetWindowTextA(hBox, text, sizeof(text));
        Fail(line, "a message box came up at opening: caption \"%s\"", text);
        ExpectMessage_(line, tool, hBox, MESSAGE_NOT_FOUND, FALSE);
        WaitForWindows_(line, tool);
    }
}

void Open_(int line, Tool *tool, LPCSTR toolFolder, LPCSTR arguments, LPCSTR currentDirectory)
{
    Step("open %s\\lq_setup.exe%s%s from %s", toolFolder, arguments[0] ? " " : "", arguments, currentDirectory);
    StartTool(tool, toolFolder, arguments, currentDirectory);
    ExpectQuietOpening(line, tool);
}

void OpenWide_(int line, Tool *tool, LPCWSTR toolFolder, LPCWSTR currentDirectory, LPCSTR shown)
{
    Step("open lq_setup.exe by its UTF-16 name: %s", shown);
    WCHAR exe[MAX_PATH], commandLine[MAX_PATH + 2];
    if (lstrlenW(toolFolder) + 14 > MAX_PATH)
        FixtureFailed("%s: too long", shown);
    lstrcpyW(exe, toolFolder);
    lstrcatW(exe, L"\\lq_setup.exe");
    lstrcpyW(commandLine, L"\"");
    lstrcatW(commandLine, exe);
    lstrcatW(commandLine, L"\"");
    STARTUPINFOW si;
    memset(&si, 0, sizeof(si));
    si.cb = sizeof(si);
    memset(tool, 0, sizeof(*tool));
    if (!CreateProcessW(exe, commandLine, NULL, NULL, FALSE, 0, NULL, currentDirectory, &si, &tool->pi))
        FixtureFailed("cannot start lq_setup.exe (%s, error %lu)", shown, GetLastError());
    WaitForInputIdle(tool->pi.hProcess, WaitLimit);
    ExpectQuietOpening(line, tool);
}

// Opening that must first show the not-found message, before the dialog.
void OpenExpectingNotFound_(int line, Tool *tool, LPCSTR toolFolder, LPCSTR currentDirectory)
{
    Step("open %s\\lq_setup.exe from %s, expecting the not-found message first", toolFolder, currentDirectory);
    StartTool(tool, toolFolder, "", currentDirectory);
    HWND hBox = WaitForWindows_(line, tool);
    ExpectMessage_(line, tool, hBox, MESSAGE_NOT_FOUND, FALSE);
    hBox = WaitForWindows_(line, tool);
    CHECK(hBox == NULL, "another message box came up");
}

void Tick_(int line, Tool *tool, int id)
{
    int before = CheckState(tool, id);
    Step("click box %d", id);
    DWORD_PTR result;
    SendTimeout(GetDlgItem(tool->hDlg, id), BM_CLICK, 0, 0, &result);
    int after = CheckState(tool, id);
    CHECK(after == !before, "box %d went from %d to %d", id, before, after);
}

void PressButton(Tool *tool, int id)
{
    PostMessageA(GetDlgItem(tool->hDlg, id), BM_CLICK, 0, 0);
}

// Presses OK and reads the outcome message; the dialog stays behind it.
void PressOk_(int line, Tool *tool, Message message)
{
    Step("press OK (%s)", ExpectedOkButton);
    PressButton(tool, IDOK);
    HWND hBox = WaitForMessageBox(tool);
    if (hBox)
        ExpectMessage_(line, tool, hBox, message, TRUE);
    else
        Fail(line, "no message after OK");
}

void SendKey(WORD key)
{
    INPUT input[2];
    memset(input, 0, sizeof(input));
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
}

static void MouseClickAt(int x, int y)
{
    SetCursorPos(x, y);
    INPUT input[2];
    memset(input, 0, sizeof(input));
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &input[0], sizeof(INPUT));
    Sleep(100);
    SendInput(1, &input[1], sizeof(INPUT));
}

// A real mouse click in the middle of a control.
void ClickWithMouse(HWND hWnd)
{
    RECT rect;
    GetWindowRect(hWnd, &rect);
    MouseClickAt((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

// A real mouse click on the dialog's close box, found by hit-testing.
static BOOL ClickCloseBox(Tool *tool)
{
    RECT rect;
    GetWindowRect(tool->hDlg, &rect);
    for (int y = rect.top; y < rect.top + 40; y++) {
        for (int x = rect.right - 1; x > rect.right - 80; x--) {
            DWORD_PTR hit = 0;
            SendTimeout(tool->hDlg, WM_NCHITTEST, 0, MAKELPARAM(x, y), &hit);
            if (hit == HTCLOSE) {
                MouseClickAt(x - 4, y + 4);  // a few pixels into the box
                return TRUE;
            }
        }
    }
    return FALSE;
}

// Waits until the dialog is the foreground window, where keys go.
static void WaitForFront(Tool *tool)
{
    for (DWORD started = GetTickCount(); GetForegroundWindow() != tool->hDlg && !TimeIsUp(started, WaitLimit);)
        Sleep(50);
}

// Makes the dialog the foreground window and waits until it is and the
// tool has handled its activation.
static void BringToFront(Tool *tool)
{
    SetForegroundWindow(tool->hDlg);
    WaitForFront(tool);
    Settle(tool->hDlg);
}

void CloseWithout_(int line, Tool *tool, CloseWay way)
{
    switch (way) {
    case CLOSE_CANCEL:
        Step("press Cancel (%s)", ExpectedCancelButton);
        PressButton(tool, IDCANCEL);
        break;
    case CLOSE_ESCAPE:
        Step("press Escape");
        BringToFront(tool);
        CHECK(GetForegroundWindow() == tool->hDlg, "the dialog did not come to the front");
        SendKey(VK_ESCAPE);
        break;
    case CLOSE_BOX:
        Step("click the close box");
        BringToFront(tool);
        CHECK(ClickCloseBox(tool), "no close box found on the dialog");
        break;
    }
}

// The tool must end by itself with exit code 0, showing nothing more.
void ExpectExit_(int line, Tool *tool)
{
    DWORD status = WaitForSingleObject(tool->pi.hProcess, WaitLimit);
    if (status != WAIT_OBJECT_0) {
        HWND hBox = NULL;
        FindToolWindows(tool, &hBox);
        char text[512] = "";
        if (hBox)
            GetWindowTextA(hBox, text, sizeof(text));
        Fail(line, "tool did not end (message box: %s \"%s\"); killing it", hBox ? "yes" : "no", text);
        KillTool(tool);
    }
    DWORD code = 0xdeadbeef;
    GetExitCodeProcess(tool->pi.hProcess, &code);
    CHECK(code == 0, "exit code %lu, expected 0", code);
    CloseHandle(tool->pi.hProcess);
    CloseHandle(tool->pi.hThread);
    Step("tool ended with exit code %lu", code);
}

// Opening the dialog: what it shows before the user does anything.
void ExpectDialogLayout_(int line, Tool *tool)
{
    static const struct { int id; const char *text; } controls[] = {
        { -1, "" },
        { IDC_VIEW_IMAGE, ExpectedViewImageBox },
        { IDC_LIST_IMAGES, ExpectedListImagesBox },
        { IDC_SENDTO, ExpectedSendToBox },
        { IDOK, ExpectedOkButton },
        { IDCANCEL, ExpectedCancelButton },
    };
    char text[256];
    GetWindowTextA(tool->hDlg, text, sizeof(text));
    CheckText_(line, "dialog caption", ExpectedCaption, text);

    // The controls in their order, which is also the tab order.
    HWND hChild = GetWindow(tool->hDlg, GW_CHILD);
    for (int i = 0; i < 6; i++, hChild = GetWindow(hChild, GW_HWNDNEXT)) {
        if (!hChild) {
            Fail(line, "control %d missing", i);
            return;
        }
        int id = (short)GetDlgCtrlID(hChild);
        CHECK(id == controls[i].id, "control %d: id %d, expected %d", i, id, controls[i].id);
        GetWindowTextA(hChild, text, sizeof(text));
        CheckText_(line, "control text", controls[i].text, text);
    }

    // Focus on the first tab stop; only the big icon set.
    GUITHREADINFO info;
    memset(&info, 0, sizeof(info));
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(tool->pi.dwThreadId, &info);
    CHECK(info.hwndFocus == GetDlgItem(tool->hDlg, IDC_VIEW_IMAGE), "focus not on box %d", IDC_VIEW_IMAGE);
    // Wine answers WM_GETICON from another process with 0, so the icon is
    // checked where the user sees it: scaled down in the caption.
    RECT caption;
    GetWindowRect(tool->hDlg, &caption);
    caption.bottom = caption.top + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFIXEDFRAME) + 4;
    caption.right = caption.left + 40;
    HMODULE hTool = LoadLibraryExA(ToolSource, NULL, LOAD_LIBRARY_AS_DATAFILE);
    HICON hIcon = hTool ? (HICON)LoadImageA(hTool, MAKEINTRESOURCEA(IDI_APP), IMAGE_ICON, 32, 32, 0) : NULL;
    CHECK(hIcon != NULL, "no icon %d of 32 by 32 in %s", IDI_APP, ToolSource);
    if (hIcon) {
        // Looked for until a busy X server has drawn the caption.
        BOOL shown = FALSE;
        for (DWORD started = GetTickCount(); !shown && !TimeIsUp(started, WaitLimit);) {
            shown = IconShownIn(hIcon, GetSystemMetrics(SM_CXSMICON), &caption);
            if (!shown)
                Sleep(50);
        }
        CHECK(shown, "icon %d not shown in the caption", IDI_APP);
        DestroyIcon(hIcon);
    }
    if (hTool)
        FreeLibrary(hTool);
}

static HWND FocusIn(Tool *tool)
{
    GUITHREADINFO info;
    memset(&info, 0, sizeof(info));
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(tool->pi.dwThreadId, &info);
    return info.hwndFocus;
}

// What a key the user presses can change: the focus, a box, a message box
// coming up, the tool ending.
struct KeyEffects {
    HWND hFocus;
    int boxes[3];
};

static void ReadKeyEffects(Tool *tool, KeyEffects *effects)
{
    effects->hFocus = FocusIn(tool);
    for (int i = 0; i < 3; i++)
        effects->boxes[i] = CheckState(tool, IDC_VIEW_IMAGE + i);
}

// A key reaches the tool's thread as input, which it handles after any
// message sent to it, so Settle alone does not wait for it: this waits
// until the key has done something the user sees (each key the scenarios
// press does), up to the limit.
void PressKey(Tool *tool, WORD key, const char *name)
{
    Step("press %s", name);
    WaitForFront(tool);
    KeyEffects before, now;
    ReadKeyEffects(tool, &before);
    SendKey(key);
    for (DWORD started = GetTickCount(); !TimeIsUp(started, WaitLimit);) {
        HWND hBox = NULL;
        FindToolWindows(tool, &hBox);
        if (hBox || WaitForSingleObject(tool->pi.hProcess, 50) == WAIT_OBJECT_0)
            break;
        ReadKeyEffects(tool, &now);
        if (memcmp(&before, &now, sizeof(now)))
            break;
    }
    Settle(tool->hDlg);
}

void ExpectFocus_(int line, Tool *tool, int id)
{
    HWND hFocus = FocusIn(tool);
    CHECK(hFocus == GetDlgItem(tool->hDlg, id), "focus on control %d, expected %d",
          hFocus ? (int)(short)GetDlgCtrlID(hFocus) : 0, id);
}

