// End-to-end tests of lq_setup.exe: starts the real program, works its dialog
// the way a user does, then reads back what it wrote with the platform's own
// readers (registry, shell link object, files). Run under Wine, one scenario
// per call: e2e_driver.exe <path of lq_setup.exe> <scenario>.
#include "platform/win32.h"
#include "res/resource.h"

#include <stdarg.h>
#include <string.h>

// --- What the tool is expected to write and say ----------------------------
// Spelled here on their own, not taken from the program, so that a wrong text
// in the program shows up as a failure.

static const char MenuKeyViewImage[] =
    "Software\\Microsoft\\Internet Explorer\\MenuExt\\Lorvi-Qで画像を見る";
static const char MenuKeyListImages[] =
    "Software\\Microsoft\\Internet Explorer\\MenuExt\\Lorvi-Qで画像一覧表示";
static const char ShellFoldersPath[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
static const char UserShellFoldersPath[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

static const char ExpectedCaption[] = "Lorvi-Q 右クリックメニューの設定";
static const char ExpectedSuccess[] =
    "Lorvi-Q の設定を変更しました。変更を反映させるには、一旦、Internet Explorerの"
    "ウィンドウを全て閉じてから、再起動して下さい。";
static const char ExpectedNotFound[] =
    "Lorvi-Q が見つかりません。必ず、Lorvi-Q のあるフォルダと同じ場所にlq_setup.exeを"
    "置いて実行して下さい。";
static const char ExpectedPartial[] = "Lorvi-Q の設定の一部を変更できませんでした。";
static const char ExpectedDescription[] = "フォルダ内の画像一覧表示";

struct PageRow {
    LPCSTR keyPath;
    LPCSTR pageName;
    BYTE contexts;
};
static const PageRow Rows[2] = {
    { MenuKeyViewImage, "lorviq.htm", 0x32 },
    { MenuKeyListImages, "lorviq2.htm", 0x7F },
};

// Where the scenarios build their folders, on the prefix's drive C:.
static const char TestRoot[] = "C:\\lq e2e";
static const DWORD WaitLimit = 20000;  // a cold Wine start takes seconds

static char ToolSource[MAX_PATH];  // the lq_setup.exe under test
static int failures;

// --- Reporting ---------------------------------------------------------------

// Prints a byte string with everything outside printable ASCII as \xNN, so
// a failure shows the exact bytes whatever the console's code page.
static void PrintBytes(const char *bytes, int length)
{
    putchar('"');
    for (int i = 0; i < length; i++) {
        unsigned char b = (unsigned char)bytes[i];
        if (b >= 0x20 && b < 0x7F && b != '\\' && b != '"')
            putchar(b);
        else
            printf("\\x%02X", b);
    }
    putchar('"');
}

static void Fail(int line, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    printf("  FAIL (line %d): ", line);
    vprintf(format, args);
    printf("\n");
    va_end(args);
    failures++;
}

static void Step(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    printf("- ");
    vprintf(format, args);
    printf("\n");
    va_end(args);
    fflush(stdout);
}

// CHECK reports the caller's line, passed down as `line`; EXPECT its own.
#define CHECK(cond, ...) ((cond) ? (void)0 : Fail(line, __VA_ARGS__))
#define EXPECT(cond, ...) ((cond) ? (void)0 : Fail(__LINE__, __VA_ARGS__))

static void CheckBytes(int line, const char *what, const char *expected, int expectedLength,
                       const char *got, int gotLength)
{
    if (expectedLength == gotLength && memcmp(expected, got, gotLength) == 0)
        return;
    Fail(line, "%s differs", what);
    printf("    expected %d bytes: ", expectedLength);
    PrintBytes(expected, expectedLength);
    printf("\n    got      %d bytes: ", gotLength);
    PrintBytes(got, gotLength);
    printf("\n");
}

static void CheckText(int line, const char *what, const char *expected, const char *got)
{
    CheckBytes(line, what, expected, lstrlenA(expected), got, lstrlenA(got));
}

// --- Small helpers -----------------------------------------------------------

// Joins with exactly one backslash, refusing what would not fit MAX_PATH.
static void Join(LPSTR path, LPCSTR part)
{
    int length = lstrlenA(path);
    BOOL slash = length > 0 && path[length - 1] == '\\' && !(length > 1 && IsDBCSLeadByte((BYTE)path[length - 2]));
    if (length + 1 + lstrlenA(part) >= MAX_PATH) {
        printf("path too long: %s + %s\n", path, part);
        ExitProcess(2);
    }
    if (!slash)
        lstrcatA(path, "\\");
    lstrcatA(path, part);
}

static void MakeFolders(LPCSTR path)
{
    char partial[MAX_PATH];
    int length = lstrlenA(path);
    for (int i = 0; i < length; i++) {
        if (IsDBCSLeadByte((BYTE)path[i])) {
            i++;
            continue;
        }
        if (path[i] == '\\' && i > 2) {
            lstrcpynA(partial, path, i + 1);
            CreateDirectoryA(partial, NULL);
        }
    }
    CreateDirectoryA(path, NULL);
}

static void DeleteTree(LPCSTR folder)
{
    char pattern[MAX_PATH];
    lstrcpyA(pattern, folder);
    Join(pattern, "*");
    WIN32_FIND_DATAA found;
    HANDLE hFind = FindFirstFileA(pattern, &found);
    if (hFind != INVALID_HANDLE_VALUE) {
        do {
            if (!lstrcmpA(found.cFileName, ".") || !lstrcmpA(found.cFileName, ".."))
                continue;
            char child[MAX_PATH];
            lstrcpyA(child, folder);
            Join(child, found.cFileName);
            SetFileAttributesA(child, FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                DeleteTree(child);
            else
                DeleteFileA(child);
        } while (FindNextFileA(hFind, &found));
        FindClose(hFind);
    }
    RemoveDirectoryA(folder);
}

static void WriteWholeFile(LPCSTR path, const char *bytes)
{
    FILE *file = fopen(path, "wb");
    if (!file) {
        printf("cannot write %s\n", path);
        ExitProcess(2);
    }
    fwrite(bytes, 1, strlen(bytes), file);
    fclose(file);
}

// Reads up to size bytes; returns the count, or -1 when the file is missing.
static int ReadWholeFile(LPCSTR path, char *bytes, int size)
{
    FILE *file = fopen(path, "rb");
    if (!file)
        return -1;
    int length = (int)fread(bytes, 1, size, file);
    fclose(file);
    return length;
}

static BOOL IsFolder(LPCSTR path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

static BOOL IsFile(LPCSTR path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// --- The machine's state -----------------------------------------------------

static void GetAppDataFolder(LPSTR path)
{
    path[0] = 0;
    if (!SHGetSpecialFolderPathA(NULL, path, CSIDL_APPDATA, FALSE)) {
        printf("no application-data folder\n");
        ExitProcess(2);
    }
}

// The Send To folder as the tool finds it: the "SendTo" value of Shell Folders.
static void GetSendToFolder(LPSTR path)
{
    path[0] = 0;
    HKEY hKey;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, ShellFoldersPath, 0, KEY_QUERY_VALUE, &hKey) == ERROR_SUCCESS) {
        DWORD size = MAX_PATH;
        if (RegQueryValueExA(hKey, "SendTo", NULL, NULL, (BYTE *)path, &size) != ERROR_SUCCESS)
            path[0] = 0;
        RegCloseKey(hKey);
    }
    if (!path[0]) {
        printf("no SendTo value under Shell Folders\n");
        ExitProcess(2);
    }
}

static void GetShortcutPath(LPSTR path)
{
    GetSendToFolder(path);
    Join(path, "Lorvi-Q.LNK");
}

// Every scenario starts from a user who never ran the tool.
static void ResetUser(void)
{
    char path[MAX_PATH];
    for (int i = 0; i < 2; i++)
        RegDeleteKeyA(HKEY_CURRENT_USER, Rows[i].keyPath);
    GetShortcutPath(path);
    DeleteFileA(path);
    GetAppDataFolder(path);
    Join(path, "lorviq");
    DeleteTree(path);
    DeleteTree(TestRoot);
}

// A product folder: lq_setup.exe and the pages asked for.
static void MakeToolFolder(LPCSTR folder, BOOL viewPage, BOOL listPage)
{
    char path[MAX_PATH];
    MakeFolders(folder);
    lstrcpyA(path, folder);
    Join(path, "lq_setup.exe");
    if (!CopyFileA(ToolSource, path, FALSE)) {
        printf("cannot copy %s to %s\n", ToolSource, path);
        ExitProcess(2);
    }
    if (viewPage) {
        lstrcpyA(path, folder);
        Join(path, "lorviq.htm");
        WriteWholeFile(path, "<html><body>view</body></html>\r\n");
    }
    if (listPage) {
        lstrcpyA(path, folder);
        Join(path, "lorviq2.htm");
        WriteWholeFile(path, "<html><body>list</body></html>\r\n");
    }
}

static void ShortForm(LPCSTR folder, LPSTR shortFolder)
{
    DWORD length = GetShortPathNameA(folder, shortFolder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        printf("no short form of %s\n", folder);
        ExitProcess(2);
    }
}

// --- Registry checks ---------------------------------------------------------

static void ExpectNoMenuKey(int line, int row)
{
    HKEY hKey;
    LONG status = RegOpenKeyExA(HKEY_CURRENT_USER, Rows[row].keyPath, 0, KEY_READ, &hKey);
    if (status == ERROR_SUCCESS) {
        RegCloseKey(hKey);
        Fail(line, "key of %s exists, expected none", Rows[row].pageName);
    }
}

// valueCount: how many values the key must hold in all.
static void ExpectMenuKeyValues(int line, int row, DWORD valueCount)
{
    HKEY hKey;
    LONG status = RegOpenKeyExA(HKEY_CURRENT_USER, Rows[row].keyPath, 0, KEY_READ, &hKey);
    if (status != ERROR_SUCCESS) {
        Fail(line, "key of %s missing (error %ld)", Rows[row].pageName, status);
        return;
    }
    DWORD subKeys = 0xdeadbeef, values = 0xdeadbeef;
    RegQueryInfoKeyA(hKey, NULL, NULL, NULL, &subKeys, NULL, NULL, &values, NULL, NULL, NULL, NULL);
    if (subKeys != 0 || values != valueCount)
        Fail(line, "key of %s: %lu subkeys, %lu values; expected 0 and %lu", Rows[row].pageName,
             subKeys, values, valueCount);
    RegCloseKey(hKey);
}

// The entry of row as written for a tool in shortFolder: default value the
// page path with its terminating zero, "contexts" one byte.
static void ExpectMenuEntry(int line, int row, LPCSTR shortFolder)
{
    HKEY hKey;
    LONG status = RegOpenKeyExA(HKEY_CURRENT_USER, Rows[row].keyPath, 0, KEY_READ, &hKey);
    if (status != ERROR_SUCCESS) {
        Fail(line, "key of %s missing (error %ld)", Rows[row].pageName, status);
        return;
    }
    char expected[MAX_PATH];
    lstrcpyA(expected, shortFolder);
    lstrcatA(expected, "\\");
    lstrcatA(expected, Rows[row].pageName);

    BYTE data[2 * MAX_PATH];
    memset(data, 0xbd, sizeof(data));
    DWORD type = 0xdeadbeef, size = sizeof(data);
    status = RegQueryValueExA(hKey, NULL, NULL, &type, data, &size);
    CHECK(status == ERROR_SUCCESS, "default value of %s: error %ld", Rows[row].pageName, status);
    CHECK(type == REG_SZ, "default value of %s: type %lu, expected REG_SZ", Rows[row].pageName, type);
    CheckBytes(line, "default value (with its zero)", expected, lstrlenA(expected) + 1, (char *)data,
               status == ERROR_SUCCESS ? (int)size : 0);

    memset(data, 0xbd, sizeof(data));
    type = 0xdeadbeef;
    size = sizeof(data);
    status = RegQueryValueExA(hKey, "contexts", NULL, &type, data, &size);
    CHECK(status == ERROR_SUCCESS, "contexts of %s: error %ld", Rows[row].pageName, status);
    CHECK(type == REG_BINARY, "contexts of %s: type %lu, expected REG_BINARY", Rows[row].pageName, type);
    CheckBytes(line, "contexts", (const char *)&Rows[row].contexts, 1, (char *)data,
               status == ERROR_SUCCESS ? (int)size : 0);
    RegCloseKey(hKey);
    ExpectMenuKeyValues(line, row, 2);
}

// --- Shortcut checks ---------------------------------------------------------

static void ExpectNoShortcut(int line)
{
    char path[MAX_PATH];
    GetShortcutPath(path);
    CHECK(!IsFile(path), "shortcut %s exists, expected none", path);
}

// Reads the shortcut back through the shell's link object.
static void ExpectShortcut(int line, LPCSTR expectedTarget)
{
    char path[MAX_PATH];
    GetShortcutPath(path);
    if (!IsFile(path)) {
        Fail(line, "shortcut %s missing", path);
        return;
    }
    WCHAR widePath[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, path, -1, widePath, MAX_PATH);

    CoInitialize(NULL);
    IShellLinkA *link = NULL;
    HRESULT hr = CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkA, (void **)&link);
    if (FAILED(hr)) {
        Fail(line, "no shell link object: 0x%08lx", hr);
        CoUninitialize();
        return;
    }
    IPersistFile *file = NULL;
    hr = link->QueryInterface(IID_IPersistFile, (void **)&file);
    if (SUCCEEDED(hr)) {
        hr = file->Load(widePath, STGM_READ);
        CHECK(SUCCEEDED(hr), "loading %s: 0x%08lx", path, hr);
        if (SUCCEEDED(hr)) {
            char text[MAX_PATH];
            memset(text, 0xbd, sizeof(text));
            hr = link->GetPath(text, MAX_PATH, NULL, SLGP_RAWPATH);
            CHECK(SUCCEEDED(hr), "GetPath: 0x%08lx", hr);
            CheckText(line, "shortcut target", expectedTarget, SUCCEEDED(hr) ? text : "");

            memset(text, 0xbd, sizeof(text));
            hr = link->GetDescription(text, MAX_PATH);
            CheckText(line, "shortcut description", ExpectedDescription, SUCCEEDED(hr) ? text : "");

            // Only target and description are set.
            text[0] = 0;
            link->GetArguments(text, MAX_PATH);
            CheckText(line, "shortcut arguments", "", text);
            text[0] = 0;
            link->GetWorkingDirectory(text, MAX_PATH);
            CheckText(line, "shortcut working folder", "", text);
        }
        file->Release();
    } else {
        Fail(line, "no IPersistFile: 0x%08lx", hr);
    }
    link->Release();
    CoUninitialize();
}

// --- path.js and the data folder ---------------------------------------------

static void ExpectNoScript(int line, LPCSTR toolFolder)
{
    char path[MAX_PATH];
    lstrcpyA(path, toolFolder);
    Join(path, "path.js");
    CHECK(!IsFile(path), "%s exists, expected none", path);
}

// escapedDataPath: the path of filter.dat as the script must spell it.
static void ExpectScript(int line, LPCSTR toolFolder, LPCSTR escapedDataPath)
{
    char path[MAX_PATH];
    lstrcpyA(path, toolFolder);
    Join(path, "path.js");
    char expected[3 * MAX_PATH];
    lstrcpyA(expected, "var datpath = \"");
    lstrcatA(expected, escapedDataPath);
    lstrcatA(expected, "\";\r\n");

    char got[4 * MAX_PATH];
    int length = ReadWholeFile(path, got, sizeof(got));
    if (length < 0) {
        Fail(line, "%s missing", path);
        return;
    }
    CheckBytes(line, "path.js", expected, lstrlenA(expected), got, length);
}

// The script for the default data folder, whose path is plain ASCII, so
// doubling every backslash is the whole escaping.
static void ExpectScriptForAppData(int line, LPCSTR toolFolder)
{
    char appData[MAX_PATH], escaped[2 * MAX_PATH];
    GetAppDataFolder(appData);
    lstrcatA(appData, "\\lorviq\\filter.dat");
    int out = 0;
    for (int i = 0; appData[i]; i++) {
        if ((unsigned char)appData[i] >= 0x80) {
            Fail(line, "application-data folder %s is not plain ASCII", appData);
            return;
        }
        escaped[out++] = appData[i];
        if (appData[i] == '\\')
            escaped[out++] = '\\';
    }
    escaped[out] = 0;
    ExpectScript(line, toolFolder, escaped);

    GetAppDataFolder(appData);
    Join(appData, "lorviq");
    CHECK(IsFolder(appData), "data folder %s missing", appData);
}

// --- Working the tool's windows ----------------------------------------------

struct Tool {
    PROCESS_INFORMATION pi;
    HWND hDlg;
};

struct FindContext {
    DWORD processId;
    HWND hDlg;
    HWND hBox;
};

static BOOL CALLBACK FindToolWindow(HWND hWnd, LPARAM lParam)
{
    FindContext *context = (FindContext *)lParam;
    DWORD processId = 0;
    GetWindowThreadProcessId(hWnd, &processId);
    char className[64];
    if (processId != context->processId || !GetClassNameA(hWnd, className, sizeof(className)) ||
        lstrcmpA(className, "#32770"))
        return TRUE;
    if (GetDlgItem(hWnd, IDC_VIEW_IMAGE))
        context->hDlg = hWnd;
    else if (IsWindowVisible(hWnd))
        context->hBox = hWnd;
    return TRUE;
}

static void FindToolWindows(Tool *tool, HWND *hBox)
{
    FindContext context = { tool->pi.dwProcessId, NULL, NULL };
    EnumWindows(FindToolWindow, (LPARAM)&context);
    if (context.hDlg)
        tool->hDlg = context.hDlg;
    *hBox = context.hBox;
}

// Waits until the tool's thread has handled everything sent to it so far.
static void Settle(HWND hWnd)
{
    DWORD_PTR result;
    SendMessageTimeoutA(hWnd, WM_NULL, 0, 0, SMTO_NORMAL, WaitLimit, &result);
    Sleep(100);  // let the X server show the last painting
}

static void StartTool(Tool *tool, LPCSTR toolFolder, LPCSTR arguments, LPCSTR currentDirectory)
{
    char exe[MAX_PATH], commandLine[2 * MAX_PATH];
    lstrcpyA(exe, toolFolder);
    Join(exe, "lq_setup.exe");
    wsprintfA(commandLine, "\"%s\"%s%s", exe, arguments[0] ? " " : "", arguments);
    STARTUPINFOA si;
    memset(&si, 0, sizeof(si));
    si.cb = sizeof(si);
    memset(tool, 0, sizeof(*tool));
    if (!CreateProcessA(exe, commandLine, NULL, NULL, FALSE, 0, NULL, currentDirectory, &si, &tool->pi)) {
        printf("cannot start %s (error %lu)\n", exe, GetLastError());
        ExitProcess(2);
    }
    WaitForInputIdle(tool->pi.hProcess, WaitLimit);
}

static void KillTool(Tool *tool)
{
    TerminateProcess(tool->pi.hProcess, 99);
    WaitForSingleObject(tool->pi.hProcess, WaitLimit);
}

// Waits for the next thing the user sees: a message box of the tool, or
// its visible settings dialog. Returns the message box or NULL.
static HWND WaitForWindows(Tool *tool, int line)
{
    for (DWORD waited = 0; waited < WaitLimit; waited += 50) {
        HWND hBox = NULL;
        FindToolWindows(tool, &hBox);
        if (hBox) {
            Settle(hBox);
            return hBox;
        }
        if (tool->hDlg && IsWindowVisible(tool->hDlg)) {
            Settle(tool->hDlg);
            FindToolWindows(tool, &hBox);
            return hBox;
        }
        if (WaitForSingleObject(tool->pi.hProcess, 50) == WAIT_OBJECT_0)
            break;
    }
    Fail(line, "neither the dialog nor a message box came up");
    return NULL;
}

static BOOL SendTimeout(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR *result)
{
    return SendMessageTimeoutA(hWnd, message, wParam, lParam, SMTO_NORMAL, WaitLimit, result) != 0;
}

static int CheckState(Tool *tool, int id)
{
    DWORD_PTR state = 0xdeadbeef;
    if (!SendTimeout(GetDlgItem(tool->hDlg, id), BM_GETCHECK, 0, 0, &state))
        return -1;
    return (int)state;
}

// The dialog as the user sees it: visible, the boxes' states, OK enabled.
static void ExpectDialog(int line, Tool *tool, int view, int list, int sendTo, BOOL okEnabled)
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
// icon's pixels on the screen where the box's icon control is.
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
    for (int c = 0; c < 4; c++)
        if (IconShownIn(LoadIconA(NULL, candidates[c]), size, &area))
            return (IconKind)(ICON_ERROR + c);
    return ICON_OTHER;
}

struct BoxView {
    char text[1024];
    char caption[256];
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
        else
            GetWindowTextA(hWnd, context->view->text, sizeof(context->view->text));
    } else if (!lstrcmpiA(className, "Button")) {
        context->view->buttons++;
        context->view->hButton = hWnd;
        GetWindowTextA(hWnd, context->view->button, sizeof(context->view->button));
    }
    return TRUE;
}

enum Message { MESSAGE_SUCCESS, MESSAGE_NOT_FOUND, MESSAGE_PARTIAL };

// Reads the message box the user now sees, checks it, and presses its OK.
// dialogShown: whether the settings dialog must be visible behind it.
static void ExpectMessage(int line, Tool *tool, HWND hBox, Message message, BOOL dialogShown)
{
    static const char *texts[] = { ExpectedSuccess, ExpectedNotFound, ExpectedPartial };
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

    CheckText(line, "message", texts[message], view.text);
    CheckText(line, "message caption", ExpectedCaption, view.caption);
    CHECK(view.icon == icons[message], "message icon %s, expected %s", IconKindName[view.icon],
          IconKindName[icons[message]]);
    CHECK(view.buttons == 1 && !lstrcmpA(view.button, "OK"), "message buttons: %d, last \"%s\"; expected OK only",
          view.buttons, view.button);
    CHECK(GetWindow(hBox, GW_OWNER) == tool->hDlg, "message box not owned by the settings dialog");
    BOOL shown = tool->hDlg && IsWindowVisible(tool->hDlg);
    CHECK(shown == dialogShown, "dialog visible %d behind the message, expected %d", shown, dialogShown);

    Step("press OK on the message");
    if (view.hButton)
        PostMessageA(view.hButton, BM_CLICK, 0, 0);
    for (DWORD waited = 0; IsWindow(hBox) && waited < WaitLimit; waited += 50)
        Sleep(50);
    CHECK(!IsWindow(hBox), "message box still there");
}

static void Open(int line, Tool *tool, LPCSTR toolFolder, LPCSTR arguments, LPCSTR currentDirectory)
{
    Step("open %s\\lq_setup.exe%s%s from %s", toolFolder, arguments[0] ? " " : "", arguments, currentDirectory);
    StartTool(tool, toolFolder, arguments, currentDirectory);
    HWND hBox = WaitForWindows(tool, line);
    if (hBox) {
        char text[512] = "";
        GetWindowTextA(hBox, text, sizeof(text));
        Fail(line, "a message box came up at opening: caption \"%s\"", text);
        ExpectMessage(line, tool, hBox, MESSAGE_NOT_FOUND, FALSE);
        WaitForWindows(tool, line);
    }
}

// Opening that must first show the not-found message, before the dialog.
static void OpenExpectingNotFound(int line, Tool *tool, LPCSTR toolFolder, LPCSTR currentDirectory)
{
    Step("open %s\\lq_setup.exe from %s, expecting the not-found message first", toolFolder, currentDirectory);
    StartTool(tool, toolFolder, "", currentDirectory);
    HWND hBox = WaitForWindows(tool, line);
    ExpectMessage(line, tool, hBox, MESSAGE_NOT_FOUND, FALSE);
    hBox = WaitForWindows(tool, line);
    CHECK(hBox == NULL, "another message box came up");
}

static void Tick(int line, Tool *tool, int id)
{
    int before = CheckState(tool, id);
    Step("click box %d", id);
    DWORD_PTR result;
    SendTimeout(GetDlgItem(tool->hDlg, id), BM_CLICK, 0, 0, &result);
    int after = CheckState(tool, id);
    CHECK(after == !before, "box %d went from %d to %d", id, before, after);
}

static void PressButton(Tool *tool, int id)
{
    PostMessageA(GetDlgItem(tool->hDlg, id), BM_CLICK, 0, 0);
}

// Presses OK and reads the outcome message; the dialog stays behind it.
static void PressOk(int line, Tool *tool, Message message)
{
    Step("press OK (設定する)");
    PressButton(tool, IDOK);
    for (DWORD waited = 0; waited < WaitLimit; waited += 50) {
        HWND hBox = NULL;
        FindToolWindows(tool, &hBox);
        if (hBox) {
            Settle(hBox);
            ExpectMessage(line, tool, hBox, message, TRUE);
            return;
        }
        if (WaitForSingleObject(tool->pi.hProcess, 50) == WAIT_OBJECT_0)
            break;
    }
    Fail(line, "no message after OK");
}

static void SendKey(WORD key)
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
static void ClickWithMouse(HWND hWnd)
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

enum CloseWay { CLOSE_CANCEL, CLOSE_ESCAPE, CLOSE_BOX };

static void CloseWithout(int line, Tool *tool, CloseWay way)
{
    switch (way) {
    case CLOSE_CANCEL:
        Step("press Cancel (キャンセル)");
        PressButton(tool, IDCANCEL);
        break;
    case CLOSE_ESCAPE:
        Step("press Escape");
        SetForegroundWindow(tool->hDlg);
        Settle(tool->hDlg);
        SendKey(VK_ESCAPE);
        break;
    case CLOSE_BOX:
        Step("click the close box");
        SetForegroundWindow(tool->hDlg);
        Settle(tool->hDlg);
        CHECK(ClickCloseBox(tool), "no close box found on the dialog");
        break;
    }
}

// The tool must end by itself with exit code 0, showing nothing more.
static void ExpectExit(int line, Tool *tool)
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

// --- Scenarios ----------------------------------------------------------------
// Folder names with spaces, so that the short form differs from the long one.

static void TestFolder(LPSTR path, LPCSTR name)
{
    lstrcpyA(path, TestRoot);
    Join(path, name);
}

static void RequireShortDiffers(LPCSTR folder, LPCSTR shortFolder)
{
    if (!lstrcmpiA(folder, shortFolder)) {
        printf("fixture: %s has no distinct short form\n", folder);
        ExitProcess(2);
    }
}

// Opening the dialog: what it shows before the user does anything.
static void ExpectDialogLayout(int line, Tool *tool)
{
    static const struct { int id; const char *text; } controls[] = {
        { -1, "" },
        { IDC_VIEW_IMAGE, "Lorvi-Qで画像を見る" },
        { IDC_LIST_IMAGES, "Lorvi-Qで画像一覧表示" },
        { IDC_SENDTO, "「送る」メニューに Lorvi-Q を追加" },
        { IDOK, "設定する" },
        { IDCANCEL, "キャンセル" },
    };
    char text[256];
    GetWindowTextA(tool->hDlg, text, sizeof(text));
    CheckText(line, "dialog caption", ExpectedCaption, text);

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
        CheckText(line, "control text", controls[i].text, text);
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
    if (hIcon)
        CHECK(IconShownIn(hIcon, GetSystemMetrics(SM_CXSMICON), &caption), "icon %d not shown in the caption", IDI_APP);
    if (hIcon)
        DestroyIcon(hIcon);
    if (hTool)
        FreeLibrary(hTool);
}

// The user starts the tool from the product's folder, ticks the first entry
// and presses 設定する.
static void TypicalUse(void)
{
    char folder[MAX_PATH], shortFolder[MAX_PATH];
    TestFolder(folder, "Program Files\\Lorvi-Q Viewer");
    MakeToolFolder(folder, TRUE, TRUE);
    ShortForm(folder, shortFolder);
    RequireShortDiffers(folder, shortFolder);

    Tool tool;
    Open(__LINE__, &tool, folder, "", folder);
    ExpectDialog(__LINE__, &tool, 0, 0, 0, TRUE);
    ExpectDialogLayout(__LINE__, &tool);
    Tick(__LINE__, &tool, IDC_VIEW_IMAGE);
    PressOk(__LINE__, &tool, MESSAGE_SUCCESS);
    ExpectExit(__LINE__, &tool);

    ExpectMenuEntry(__LINE__, 0, shortFolder);
    ExpectNoMenuKey(__LINE__, 1);
    ExpectNoShortcut(__LINE__);
    ExpectScriptForAppData(__LINE__, folder);
}

// OK with nothing ticked: every step runs, success, nothing registered.
static void OkWithNothingTicked(void)
{
    char folder[MAX_PATH];
    TestFolder(folder, "Lorvi-Q Viewer");
    MakeToolFolder(folder, TRUE, TRUE);

    Tool tool;
    Open(__LINE__, &tool, folder, "", folder);
    ExpectDialog(__LINE__, &tool, 0, 0, 0, TRUE);
    PressOk(__LINE__, &tool, MESSAGE_SUCCESS);
    ExpectExit(__LINE__, &tool);

    ExpectNoMenuKey(__LINE__, 0);
    ExpectNoMenuKey(__LINE__, 1);
    ExpectNoShortcut(__LINE__);
    ExpectScriptForAppData(__LINE__, folder);
}

// First start from a folder without the pages: nothing said at opening; the
// ticked entry fails at OK, its box is cleared, and the message comes after
// path.js is written. The page is looked for before the key is made, so no
// empty key is left and the next opening is quiet again.
static void FirstStartWithoutPages(void)
{
    char folder[MAX_PATH];
    TestFolder(folder, "Somewhere Else");
    MakeToolFolder(folder, FALSE, FALSE);

    Tool tool;
    Open(__LINE__, &tool, folder, "", folder);
    ExpectDialog(__LINE__, &tool, 0, 0, 0, TRUE);
    Tick(__LINE__, &tool, IDC_VIEW_IMAGE);
    Step("press OK (設定する)");
    PressButton(&tool, IDOK);
    HWND hBox = WaitForWindows(&tool, __LINE__);
    // The box is cleared before the message comes up.
    EXPECT(CheckState(&tool, IDC_VIEW_IMAGE) == 0, "box %d still ticked under the message", IDC_VIEW_IMAGE);
    ExpectMessage(__LINE__, &tool, hBox, MESSAGE_NOT_FOUND, TRUE);
    ExpectExit(__LINE__, &tool);

    ExpectNoMenuKey(__LINE__, 0);
    ExpectNoMenuKey(__LINE__, 1);
    ExpectScriptForAppData(__LINE__, folder);

    Open(__LINE__, &tool, folder, "", folder);
    ExpectDialog(__LINE__, &tool, 0, 0, 0, TRUE);
    CloseWithout(__LINE__, &tool, CLOSE_CANCEL);
    ExpectExit(__LINE__, &tool);
    ExpectNoMenuKey(__LINE__, 0);
}

// Entries registered from the product's folder; the tool then runs from a
// folder that has only the second page.
static void RegisteredPageMissing(void)
{
    char product[MAX_PATH], shortProduct[MAX_PATH], other[MAX_PATH], shortOther[MAX_PATH];
    TestFolder(product, "Lorvi-Q Viewer");
    TestFolder(other, "Half Copied");
    MakeToolFolder(product, TRUE, TRUE);
    MakeToolFolder(other, FALSE, TRUE);
    ShortForm(product, shortProduct);
    ShortForm(other, shortOther);

    Tool tool;
    Open(__LINE__, &tool, product, "", product);
    Tick(__LINE__, &tool, IDC_VIEW_IMAGE);
    Tick(__LINE__, &tool, IDC_LIST_IMAGES);
    PressOk(__LINE__, &tool, MESSAGE_SUCCESS);
    ExpectExit(__LINE__, &tool);
    ExpectMenuEntry(__LINE__, 0, shortProduct);
    ExpectMenuEntry(__LINE__, 1, shortProduct);

    OpenExpectingNotFound(__LINE__, &tool, other, other);
    ExpectDialog(__LINE__, &tool, 0, 1, 0, FALSE);
    // The silent pass already repointed the second entry; the first keeps
    // its old values.
    ExpectMenuEntry(__LINE__, 0, shortProduct);
    ExpectMenuEntry(__LINE__, 1, shortOther);

    // OK stays disabled: a real click on it does nothing. (BM_CLICK would
    // press even a disabled button.)
    Step("click the disabled OK with the mouse");
    SetForegroundWindow(tool.hDlg);
    ClickWithMouse(GetDlgItem(tool.hDlg, IDOK));
    Sleep(300);
    Settle(tool.hDlg);
    HWND hBox = NULL;
    FindToolWindows(&tool, &hBox);
    EXPECT(hBox == NULL && IsWindowVisible(tool.hDlg), "disabled OK did something");
    CloseWithout(__LINE__, &tool, CLOSE_CANCEL);
    ExpectExit(__LINE__, &tool);
    ExpectNoScript(__LINE__, other);
}

// Registers both entries and the shortcut from one folder, then opens the
// tool from another folder holding the pages and leaves by closeWay: the
// load pass alone has repointed everything.
static void MovedTool(CloseWay closeWay)
{
    char oldFolder[MAX_PATH], newFolder[MAX_PATH], shortOld[MAX_PATH], shortNew[MAX_PATH];
    char target[MAX_PATH];
    TestFolder(oldFolder, "Old Place\\Lorvi-Q Viewer");
    TestFolder(newFolder, "New Place\\Lorvi-Q Viewer");
    MakeToolFolder(oldFolder, TRUE, TRUE);
    ShortForm(oldFolder, shortOld);

    Tool tool;
    Open(__LINE__, &tool, oldFolder, "", oldFolder);
    Tick(__LINE__, &tool, IDC_VIEW_IMAGE);
    Tick(__LINE__, &tool, IDC_LIST_IMAGES);
    Tick(__LINE__, &tool, IDC_SENDTO);
    PressOk(__LINE__, &tool, MESSAGE_SUCCESS);
    ExpectExit(__LINE__, &tool);
    ExpectMenuEntry(__LINE__, 0, shortOld);
    ExpectMenuEntry(__LINE__, 1, shortOld);
    lstrcpyA(target, oldFolder);
    Join(target, "LORVIQ3.WSF");
    ExpectShortcut(__LINE__, target);

    Step("move the product to %s", newFolder);
    MakeToolFolder(newFolder, TRUE, TRUE);
    ShortForm(newFolder, shortNew);
    DeleteTree(oldFolder);

    Open(__LINE__, &tool, newFolder, "", newFolder);
    ExpectDialog(__LINE__, &tool, 1, 1, 1, TRUE);
    CloseWithout(__LINE__, &tool, closeWay);
    ExpectExit(__LINE__, &tool);

    ExpectMenuEntry(__LINE__, 0, shortNew);
    ExpectMenuEntry(__LINE__, 1, shortNew);
    lstrcpyA(target, newFolder);
    Join(target, "LORVIQ3.WSF");
    ExpectShortcut(__LINE__, target);
    ExpectNoScript(__LINE__, newFolder);
}

static void MovedToolCancel(void) { MovedTool(CLOSE_CANCEL); }
static void MovedToolEscape(void) { MovedTool(CLOSE_ESCAPE); }
static void MovedToolCloseBox(void) { MovedTool(CLOSE_BOX); }

// The Send To shortcut: created, saved again from another current
// directory, removed.
static void SendToShortcut(void)
{
    char folder[MAX_PATH], elsewhere[MAX_PATH], target[MAX_PATH];
    TestFolder(folder, "Lorvi-Q Viewer");
    TestFolder(elsewhere, "My Pictures");
    MakeToolFolder(folder, TRUE, TRUE);
    MakeFolders(elsewhere);

    Tool tool;
    Open(__LINE__, &tool, folder, "", folder);
    Tick(__LINE__, &tool, IDC_SENDTO);
    PressOk(__LINE__, &tool, MESSAGE_SUCCESS);
    ExpectExit(__LINE__, &tool);
    lstrcpyA(target, folder);
    Join(target, "LORVIQ3.WSF");
    ExpectShortcut(__LINE__, target);
    ExpectNoMenuKey(__LINE__, 0);
    ExpectNoMenuKey(__LINE__, 1);

    // The target follows the current directory, not the tool folder.
    Open(__LINE__, &tool, folder, "", elsewhere);
    ExpectDialog(__LINE__, &tool, 0, 0, 1, TRUE);
    CloseWithout(__LINE__, &tool, CLOSE_CANCEL);
    ExpectExit(__LINE__, &tool);
    lstrcpyA(target, elsewhere);
    Join(target, "LORVIQ3.WSF");
    ExpectShortcut(__LINE__, target);

    Open(__LINE__, &tool, folder, "", folder);
    ExpectDialog(__LINE__, &tool, 0, 0, 1, TRUE);
    Tick(__LINE__, &tool, IDC_SENDTO);
    PressOk(__LINE__, &tool, MESSAGE_SUCCESS);
    ExpectExit(__LINE__, &tool);
    ExpectNoShortcut(__LINE__);
}

// Current directory at a drive root. The tool appends its backslash all the
// same and hands C:\\LORVIQ3.WSF to the link object, which keeps the path in
// its full form: the shortcut reads back, and lies in the file, as
// C:\LORVIQ3.WSF. A target in the root is what the user gets.
static void DriveRootCurrentDirectory(void)
{
    char folder[MAX_PATH];
    TestFolder(folder, "Lorvi-Q Viewer");
    MakeToolFolder(folder, TRUE, TRUE);

    Tool tool;
    Open(__LINE__, &tool, folder, "", "C:\\");
    Tick(__LINE__, &tool, IDC_SENDTO);
    PressOk(__LINE__, &tool, MESSAGE_SUCCESS);
    ExpectExit(__LINE__, &tool);
    ExpectShortcut(__LINE__, "C:\\LORVIQ3.WSF");
}

// An application-data folder with ソ (0x83 0x5C) in its name: that 0x5C
// stays single, the separators are doubled.
static void AppDataWithTrailByte(void)
{
    char folder[MAX_PATH], appData[MAX_PATH], dataFolder[MAX_PATH];
    TestFolder(folder, "Lorvi-Q Viewer");
    MakeToolFolder(folder, TRUE, TRUE);
    TestFolder(appData, "ソフト\\AppData");
    MakeFolders(appData);

    HKEY hKey;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, UserShellFoldersPath, 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS) {
        printf("cannot open User Shell Folders\n");
        ExitProcess(2);
    }
    BYTE saved[2 * MAX_PATH];
    DWORD savedType = 0, savedSize = sizeof(saved);
    LONG savedStatus = RegQueryValueExA(hKey, "AppData", NULL, &savedType, saved, &savedSize);
    RegSetValueExA(hKey, "AppData", 0, REG_EXPAND_SZ, (const BYTE *)appData, lstrlenA(appData) + 1);

    char got[MAX_PATH];
    GetAppDataFolder(got);
    CheckText(__LINE__, "application-data folder (fixture)", appData, got);

    Tool tool;
    Open(__LINE__, &tool, folder, "", folder);
    PressOk(__LINE__, &tool, MESSAGE_SUCCESS);
    ExpectExit(__LINE__, &tool);

    // "C:\lq e2e\ソフト\AppData\lorviq\filter.dat", escaped by hand.
    ExpectScript(__LINE__, folder, "C:\\\\lq e2e\\\\\x83\x5c" "フト\\\\AppData\\\\lorviq\\\\filter.dat");
    lstrcpyA(dataFolder, appData);
    Join(dataFolder, "lorviq");
    EXPECT(IsFolder(dataFolder), "data folder %s missing", dataFolder);

    if (savedStatus == ERROR_SUCCESS)
        RegSetValueExA(hKey, "AppData", 0, savedType, saved, savedSize);
    else
        RegDeleteValueA(hKey, "AppData");
    RegCloseKey(hKey);
}

// The product in a folder whose name holds 表 (0x95 0x5C): the tool must
// not take that byte for a separator when it finds its own folder.
static void ToolFolderWithTrailByte(void)
{
    char folder[MAX_PATH], shortFolder[MAX_PATH];
    TestFolder(folder, "画像表示\\Lorvi-Q Viewer");
    MakeToolFolder(folder, TRUE, TRUE);
    ShortForm(folder, shortFolder);

    Tool tool;
    Open(__LINE__, &tool, folder, "", folder);
    Tick(__LINE__, &tool, IDC_LIST_IMAGES);
    PressOk(__LINE__, &tool, MESSAGE_SUCCESS);
    ExpectExit(__LINE__, &tool);
    ExpectNoMenuKey(__LINE__, 0);
    ExpectMenuEntry(__LINE__, 1, shortFolder);
    ExpectScriptForAppData(__LINE__, folder);
}

// A path.js that can't be rewritten (another program holds it open without
// sharing): it stays as it was, the entry is written all the same, and the
// message says that not everything was changed. (A read-only attribute
// would not do here: Wine run as root writes such a file all the same.)
static void LockedScript(void)
{
    char folder[MAX_PATH], shortFolder[MAX_PATH], script[MAX_PATH];
    TestFolder(folder, "Lorvi-Q Viewer");
    MakeToolFolder(folder, TRUE, TRUE);
    ShortForm(folder, shortFolder);
    lstrcpyA(script, folder);
    Join(script, "path.js");
    WriteWholeFile(script, "var datpath = \"old\";\r\n");
    HANDLE hLock = CreateFileA(script, GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    EXPECT(hLock != INVALID_HANDLE_VALUE, "fixture: cannot hold %s open", script);

    Tool tool;
    Open(__LINE__, &tool, folder, "", folder);
    Tick(__LINE__, &tool, IDC_VIEW_IMAGE);
    PressOk(__LINE__, &tool, MESSAGE_PARTIAL);
    ExpectExit(__LINE__, &tool);
    CloseHandle(hLock);
    ExpectMenuEntry(__LINE__, 0, shortFolder);
    ExpectScript(__LINE__, folder, "old");
}

// Whatever the command line says, the tool does the same.
static void CommandLineIgnored(void)
{
    static const char *commandLines[] = {
        "/uninstall",
        "/S /D=C:\\Windows",
        "lorviq.htm lorviq2.htm lorviq3.wsf",
        "\"C:\\no such folder\\lq_setup.exe\" -remove",
    };
    char folder[MAX_PATH], shortFolder[MAX_PATH], target[MAX_PATH];
    TestFolder(folder, "Lorvi-Q Viewer");
    MakeToolFolder(folder, TRUE, TRUE);
    ShortForm(folder, shortFolder);
    lstrcpyA(target, folder);
    Join(target, "LORVIQ3.WSF");

    for (int i = 0; i < 4; i++) {
        Step("case %d: command line %s", i, commandLines[i]);
        ResetUser();
        MakeToolFolder(folder, TRUE, TRUE);
        Tool tool;
        Open(__LINE__, &tool, folder, commandLines[i], folder);
        ExpectDialog(__LINE__, &tool, 0, 0, 0, TRUE);
        Tick(__LINE__, &tool, IDC_VIEW_IMAGE);
        Tick(__LINE__, &tool, IDC_SENDTO);
        PressOk(__LINE__, &tool, MESSAGE_SUCCESS);
        ExpectExit(__LINE__, &tool);
        ExpectMenuEntry(__LINE__, 0, shortFolder);
        ExpectNoMenuKey(__LINE__, 1);
        ExpectShortcut(__LINE__, target);
        ExpectScriptForAppData(__LINE__, folder);

        // And opening again with it, then leaving, changes nothing either.
        Open(__LINE__, &tool, folder, commandLines[i], folder);
        ExpectDialog(__LINE__, &tool, 1, 0, 1, TRUE);
        CloseWithout(__LINE__, &tool, CLOSE_CANCEL);
        ExpectExit(__LINE__, &tool);
        ExpectMenuEntry(__LINE__, 0, shortFolder);
        ExpectShortcut(__LINE__, target);
    }
}

// A file named lorviq where the data folder belongs: the tool makes no
// folder of it and leaves it as it is, and says that not all went well,
// whether or not anything was ticked.
static void DataFolderIsAFile(void)
{
    static const char content[] = "someone else's file\r\n";
    char folder[MAX_PATH], shortFolder[MAX_PATH], dataFolder[MAX_PATH], script[MAX_PATH];
    TestFolder(folder, "Lorvi-Q Viewer");
    MakeToolFolder(folder, TRUE, TRUE);
    ShortForm(folder, shortFolder);
    lstrcpyA(script, folder);
    Join(script, "path.js");
    GetAppDataFolder(dataFolder);
    Join(dataFolder, "lorviq");

    for (int ticked = 0; ticked < 2; ticked++) {
        Step("case: %s, a file at %s", ticked ? "first entry ticked" : "nothing ticked", dataFolder);
        WriteWholeFile(dataFolder, content);
        DeleteFileA(script);
        Tool tool;
        Open(__LINE__, &tool, folder, "", folder);
        ExpectDialog(__LINE__, &tool, 0, 0, 0, TRUE);
        if (ticked)
            Tick(__LINE__, &tool, IDC_VIEW_IMAGE);
        PressOk(__LINE__, &tool, MESSAGE_PARTIAL);
        ExpectExit(__LINE__, &tool);
        if (ticked)
            ExpectMenuEntry(__LINE__, 0, shortFolder);
        else
            ExpectNoMenuKey(__LINE__, 0);
        EXPECT(IsFile(dataFolder), "%s is no longer the file it was", dataFolder);
        char got[256];
        int length = ReadWholeFile(dataFolder, got, sizeof(got));
        CheckBytes(__LINE__, "the file where the data folder belongs", content, lstrlenA(content), got,
                   length < 0 ? 0 : length);
        // path.js is written all the same.
        EXPECT(IsFile(script), "%s missing", script);
        DeleteFileA(dataFolder);
        if (ticked) {
            // Leave as found: the next case starts with nothing registered.
            RegDeleteKeyA(HKEY_CURRENT_USER, Rows[0].keyPath);
        }
    }
}

// Registers everything from one folder, then points the "SendTo" value at a
// folder that can't be looked at and opens the tool moved to another
// folder: the entries are repointed at once; the shortcut, which the tool
// could not see, is left as it was.
static void SendToOutOfReach(LPCSTR sendTo)
{
    char oldFolder[MAX_PATH], newFolder[MAX_PATH], shortOld[MAX_PATH], shortNew[MAX_PATH];
    char target[MAX_PATH];
    TestFolder(oldFolder, "Old Place\\Lorvi-Q Viewer");
    TestFolder(newFolder, "New Place\\Lorvi-Q Viewer");
    MakeToolFolder(oldFolder, TRUE, TRUE);
    ShortForm(oldFolder, shortOld);

    Tool tool;
    Open(__LINE__, &tool, oldFolder, "", oldFolder);
    Tick(__LINE__, &tool, IDC_VIEW_IMAGE);
    Tick(__LINE__, &tool, IDC_LIST_IMAGES);
    Tick(__LINE__, &tool, IDC_SENDTO);
    PressOk(__LINE__, &tool, MESSAGE_SUCCESS);
    ExpectExit(__LINE__, &tool);
    lstrcpyA(target, oldFolder);
    Join(target, "LORVIQ3.WSF");
    ExpectShortcut(__LINE__, target);

    Step("move the product to %s", newFolder);
    MakeToolFolder(newFolder, TRUE, TRUE);
    ShortForm(newFolder, shortNew);
    DeleteTree(oldFolder);

    char sendToBefore[MAX_PATH];
    GetSendToFolder(sendToBefore);
    HKEY hKey;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, ShellFoldersPath, 0, KEY_SET_VALUE, &hKey) != ERROR_SUCCESS) {
        printf("cannot open Shell Folders\n");
        ExitProcess(2);
    }
    Step("name %s as the Send To folder", sendTo);
    RegSetValueExA(hKey, "SendTo", 0, REG_SZ, (const BYTE *)sendTo, lstrlenA(sendTo) + 1);

    Open(__LINE__, &tool, newFolder, "", newFolder);
    ExpectDialog(__LINE__, &tool, 1, 1, 0, TRUE);
    CloseWithout(__LINE__, &tool, CLOSE_CANCEL);
    ExpectExit(__LINE__, &tool);

    RegSetValueExA(hKey, "SendTo", 0, REG_SZ, (const BYTE *)sendToBefore, lstrlenA(sendToBefore) + 1);
    RegCloseKey(hKey);
    ExpectMenuEntry(__LINE__, 0, shortNew);
    ExpectMenuEntry(__LINE__, 1, shortNew);
    ExpectShortcut(__LINE__, target);
    ExpectNoScript(__LINE__, newFolder);
}

// A server that is not there (Windows says error 53, Wine 66), and a name
// Windows refuses (error 123).
static void SendToOnAServerThatIsDown(void) { SendToOutOfReach("\\\\lq-no-such-server\\share\\SendTo"); }
static void SendToNameRefused(void) { SendToOutOfReach("C:\\lq e2e\\Send|To"); }

static HWND FocusIn(Tool *tool)
{
    GUITHREADINFO info;
    memset(&info, 0, sizeof(info));
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(tool->pi.dwThreadId, &info);
    return info.hwndFocus;
}

static void PressKey(Tool *tool, WORD key, const char *name)
{
    Step("press %s", name);
    SendKey(key);
    Settle(tool->hDlg);
}

static void ExpectFocus(int line, Tool *tool, int id)
{
    HWND hFocus = FocusIn(tool);
    CHECK(hFocus == GetDlgItem(tool->hDlg, id), "focus on control %d, expected %d",
          hFocus ? (int)(short)GetDlgCtrlID(hFocus) : 0, id);
}

// The dialog worked with the keyboard alone: the focus starts on the first
// box, Space ticks the box in focus, Tab walks the boxes and the buttons in
// the template's order and comes round again, Enter presses 設定する from a
// box, Escape cancels.
static void KeyboardOnly(void)
{
    static const int tabOrder[] = { IDC_VIEW_IMAGE, IDC_LIST_IMAGES, IDC_SENDTO, IDOK, IDCANCEL, IDC_VIEW_IMAGE };
    char folder[MAX_PATH], shortFolder[MAX_PATH], target[MAX_PATH];
    TestFolder(folder, "Lorvi-Q Viewer");
    MakeToolFolder(folder, TRUE, TRUE);
    ShortForm(folder, shortFolder);
    lstrcpyA(target, folder);
    Join(target, "LORVIQ3.WSF");

    Tool tool;
    Open(__LINE__, &tool, folder, "", folder);
    ExpectDialog(__LINE__, &tool, 0, 0, 0, TRUE);
    SetForegroundWindow(tool.hDlg);
    Settle(tool.hDlg);
    ExpectFocus(__LINE__, &tool, IDC_VIEW_IMAGE);
    PressKey(&tool, VK_SPACE, "Space");
    ExpectDialog(__LINE__, &tool, 1, 0, 0, TRUE);
    for (int i = 1; i < 6; i++) {
        PressKey(&tool, VK_TAB, "Tab");
        ExpectFocus(__LINE__, &tool, tabOrder[i]);
    }
    PressKey(&tool, VK_TAB, "Tab");
    PressKey(&tool, VK_TAB, "Tab");
    ExpectFocus(__LINE__, &tool, IDC_SENDTO);
    PressKey(&tool, VK_SPACE, "Space");
    ExpectDialog(__LINE__, &tool, 1, 0, 1, TRUE);

    Step("press Enter");
    SendKey(VK_RETURN);
    HWND hBox = WaitForWindows(&tool, __LINE__);
    ExpectMessage(__LINE__, &tool, hBox, MESSAGE_SUCCESS, TRUE);
    ExpectExit(__LINE__, &tool);
    ExpectMenuEntry(__LINE__, 0, shortFolder);
    ExpectNoMenuKey(__LINE__, 1);
    ExpectShortcut(__LINE__, target);

    // Escape leaves without writing what the keys changed.
    Open(__LINE__, &tool, folder, "", folder);
    ExpectDialog(__LINE__, &tool, 1, 0, 1, TRUE);
    SetForegroundWindow(tool.hDlg);
    Settle(tool.hDlg);
    ExpectFocus(__LINE__, &tool, IDC_VIEW_IMAGE);
    PressKey(&tool, VK_SPACE, "Space");
    ExpectDialog(__LINE__, &tool, 0, 0, 1, TRUE);
    Step("press Escape");
    SendKey(VK_ESCAPE);
    ExpectExit(__LINE__, &tool);
    ExpectMenuEntry(__LINE__, 0, shortFolder);
    ExpectShortcut(__LINE__, target);
    ExpectScriptForAppData(__LINE__, folder);
}

static const struct {
    const char *name;
    void (*run)(void);
} Scenarios[] = {
    { "typical_use", TypicalUse },
    { "ok_with_nothing_ticked", OkWithNothingTicked },
    { "first_start_without_pages", FirstStartWithoutPages },
    { "registered_page_missing", RegisteredPageMissing },
    { "moved_tool_cancel", MovedToolCancel },
    { "moved_tool_escape", MovedToolEscape },
    { "moved_tool_close_box", MovedToolCloseBox },
    { "send_to_shortcut", SendToShortcut },
    { "drive_root_current_directory", DriveRootCurrentDirectory },
    { "appdata_with_trail_byte", AppDataWithTrailByte },
    { "tool_folder_with_trail_byte", ToolFolderWithTrailByte },
    { "locked_script", LockedScript },
    { "command_line_ignored", CommandLineIgnored },
    { "data_folder_is_a_file", DataFolderIsAFile },
    { "send_to_on_a_server_that_is_down", SendToOnAServerThatIsDown },
    { "send_to_name_refused", SendToNameRefused },
    { "keyboard_only", KeyboardOnly },
};

int main(int argc, char **argv)
{
    if (argc == 2 && !lstrcmpA(argv[1], "--list")) {
        for (size_t i = 0; i < sizeof(Scenarios) / sizeof(Scenarios[0]); i++)
            printf("%s\n", Scenarios[i].name);
        return 0;
    }
    if (argc != 3) {
        printf("usage: e2e_driver <lq_setup.exe> <scenario> | --list\n");
        return 2;
    }
    if (GetACP() != 932) {
        printf("the ANSI code page is %u; run under a Japanese locale (LC_ALL=ja_JP.UTF-8)\n", GetACP());
        return 2;
    }
    lstrcpynA(ToolSource, argv[1], MAX_PATH);
    for (size_t i = 0; i < sizeof(Scenarios) / sizeof(Scenarios[0]); i++) {
        if (lstrcmpA(argv[2], Scenarios[i].name))
            continue;
        printf("scenario %s\n", Scenarios[i].name);
        ResetUser();
        Scenarios[i].run();
        // LQ_E2E_KEEP=1 leaves the scenario's results in place for a look.
        if (!GetEnvironmentVariableA("LQ_E2E_KEEP", NULL, 0))
            ResetUser();
        printf("%s: %d failure%s\n", Scenarios[i].name, failures, failures == 1 ? "" : "s");
        return failures ? 1 : 0;
    }
    printf("no scenario %s\n", argv[2]);
    return 2;
}
