// The end-to-end driver's hands and eyes: starts the real lq_setup.exe,
// finds its dialog and message boxes, works them with messages, keys and
// the mouse as a user does, and checks what the user would see. Every check
// takes the caller's line through its macro.
#ifndef LQ_TESTS_E2E_TOOL_WINDOWS_H
#define LQ_TESTS_E2E_TOOL_WINDOWS_H

#include "tests/e2e/e2e.h"
#include "tests/e2e/tool_windows_base.h"

// One run of the tool: its process and, once found, its settings dialog.
struct Tool {
    PROCESS_INFORMATION pi;
    HWND hDlg;
};

enum Message { MESSAGE_SUCCESS, MESSAGE_NOT_FOUND, MESSAGE_PARTIAL };
enum CloseWay { CLOSE_CANCEL, CLOSE_ESCAPE, CLOSE_BOX };

// Starts lq_setup.exe in toolFolder with arguments, from currentDirectory,
// and waits for its dialog; a message box at opening is a failure.
void Open_(int line, Tool *tool, LPCSTR toolFolder, LPCSTR arguments, LPCSTR currentDirectory);
// The same for folders named in UTF-16 (names the ANSI code page lacks):
// the tool started by its UTF-16 path, as Explorer starts it; shown names
// the folders in the steps.
void OpenWide_(int line, Tool *tool, LPCWSTR toolFolder, LPCWSTR currentDirectory, LPCSTR shown);
// The same, where the not-found message must come first, before the dialog.
void OpenExpectingNotFound_(int line, Tool *tool, LPCSTR toolFolder, LPCSTR currentDirectory);
// The same for a tool whose code page is not 932: its refusal comes up
// instead of the dialog (read and closed as ExpectRefusal does).
void OpenExpectingRefusal_(int line, Tool *tool, LPCSTR toolFolder, LPCSTR currentDirectory);
// Reads that refusal: its UTF-16 text and caption, the warning icon, OK
// alone, owned by no window and no settings dialog made; presses its OK.
void ExpectRefusal_(int line, Tool *tool, HWND hBox);
// Waits for the next thing the user sees: a message box of the tool, or
// its visible settings dialog. Returns the message box or NULL.
HWND WaitForWindows_(int line, Tool *tool);
// Waits for a message box after something that brings one up (設定する,
// Enter), the dialog already shown; NULL when none came up.
HWND WaitForMessageBox(Tool *tool);

// The dialog as the user sees it: visible, the boxes' states, OK enabled.
void ExpectDialog_(int line, Tool *tool, int view, int list, int sendTo, BOOL okEnabled);
// The caption, the controls in their (tab) order with their texts, the
// focus on the first box and the icon in the caption.
void ExpectDialogLayout_(int line, Tool *tool);
void ExpectFocus_(int line, Tool *tool, int id);
// Reads the message box the user now sees, checks text, caption, icon,
// button and owner, and presses its OK. dialogShown: whether the settings
// dialog must be visible behind it.
void ExpectMessage_(int line, Tool *tool, HWND hBox, Message message, BOOL dialogShown);
// The tool ends by itself with exit code 0, showing nothing more.
void ExpectExit_(int line, Tool *tool);

// Clicks a box (BM_CLICK) and checks that it toggled.
void Tick_(int line, Tool *tool, int id);
// Presses OK and reads the outcome message; the dialog stays behind it.
void PressOk_(int line, Tool *tool, Message message);
void CloseWithout_(int line, Tool *tool, CloseWay way);

#define Open(...) Open_(LQ_HERE, __VA_ARGS__)
#define OpenWide(...) OpenWide_(LQ_HERE, __VA_ARGS__)
#define OpenExpectingNotFound(...) OpenExpectingNotFound_(LQ_HERE, __VA_ARGS__)
#define OpenExpectingRefusal(...) OpenExpectingRefusal_(LQ_HERE, __VA_ARGS__)
#define ExpectRefusal(...) ExpectRefusal_(LQ_HERE, __VA_ARGS__)
#define WaitForWindows(...) WaitForWindows_(LQ_HERE, __VA_ARGS__)
#define ExpectDialog(...) ExpectDialog_(LQ_HERE, __VA_ARGS__)
#define ExpectDialogLayout(...) ExpectDialogLayout_(LQ_HERE, __VA_ARGS__)
#define ExpectFocus(...) ExpectFocus_(LQ_HERE, __VA_ARGS__)
#define ExpectMessage(...) ExpectMessage_(LQ_HERE, __VA_ARGS__)
#define ExpectExit(...) ExpectExit_(LQ_HERE, __VA_ARGS__)
#define Tick(...) Tick_(LQ_HERE, __VA_ARGS__)
#define PressOk(...) PressOk_(LQ_HERE, __VA_ARGS__)
#define CloseWithout(...) CloseWithout_(LQ_HERE, __VA_ARGS__)

// Without checks: a box's state (-1 when it can't be read), the tool's
// windows as they are now, a button posted a click, a key typed, a real
// mouse click in the middle of a window, and a wait until the tool's thread
// has handled everything sent to it so far.
int CheckState(Tool *tool, int id);
void FindToolWindows(Tool *tool, HWND *hBox);
void PressButton(Tool *tool, int id);
void SendKey(WORD key);
void PressKey(Tool *tool, WORD key, const char *name);
void ClickWithMouse(HWND hWnd);
void Settle(HWND hWnd);

#endif
