// The shortcut in the user's Send To folder, made through the shell's
// ShellLink object.
#include "core/integration_table.h"
#include "core/path_join.h"
#include "core/path_state.h"

enum FolderLookup {
    FOLDER_FOUND,
    FOLDER_ABSENT,      // no usable folder: nothing to create or delete in
    FOLDER_UNREADABLE,  // the registry would not say
};

// The value folderValueName of the open key in UTF-16, as the registry
// keeps it, checked to be what the ANSI query gave as folder ("" where that
// was too long); where it is not, folder becomes its 8.3 form, room bytes
// short of MAX_PATH (see MakeExactAnsiPath).
static PathForm QueryExactFolder(HKEY key, LPCSTR folderValueName, LPSTR folder, int room)
{
    // Value names are short: the table's own.
    WCHAR valueName[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, folderValueName, -1, valueName, MAX_PATH) == 0)
        return FORM_FAILED;
    // Room for a terminator the value may lack.
    WCHAR wideFolder[MAX_PATH + 1];
    DWORD type = REG_NONE;
    DWORD size = MAX_PATH * sizeof(WCHAR);
    if (RegQueryValueExW(key, valueName, NULL, &type, (LPBYTE)wideFolder, &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return FORM_FAILED;
    wideFolder[size / sizeof(WCHAR)] = 0;
    return MakeExactAnsiPath(wideFolder, folder, room);
}

// The value folderValueName of the open key as the ANSI query gives it, in
// folder (MAX_PATH bytes), terminated. A value other programs may have left
// unusable (missing, neither REG_SZ nor REG_EXPAND_SZ, empty, unterminated
// in its MAX_PATH bytes) counts as no folder. A REG_EXPAND_SZ does name a
// folder, maybe one with a shortcut in it, but Windows writes REG_SZ here
// and the tool does not read it further: it is a folder that cannot be
// looked at, so that OK never says success with a shortcut left there.
// One longer than MAX_PATH bytes is FOLDER_FOUND with folder "": in UTF-16,
// or as its 8.3 form, it may fit.
static FolderLookup ReadFolderValue(HKEY key, LPCSTR folderValueName, LPSTR folder)
{
    DWORD type = REG_NONE;
    DWORD size = MAX_PATH;
    LONG queried = RegQueryValueExA(key, folderValueName, NULL, &type,
                                    (LPBYTE)folder, &size);
    // The type comes back with ERROR_MORE_DATA too.
    if ((queried == ERROR_SUCCESS || queried == ERROR_MORE_DATA) && type == REG_EXPAND_SZ)
        return FOLDER_UNREADABLE;
    if (queried == ERROR_MORE_DATA) {
        folder[0] = '\0';
        return FOLDER_FOUND;
    }
    if (queried == ERROR_FILE_NOT_FOUND)
        return FOLDER_ABSENT;
    if (queried != ERROR_SUCCESS)
        return FOLDER_UNREADABLE;
    if (type != REG_SZ || size == 0 || size > MAX_PATH)
        return FOLDER_ABSENT;

    // A REG_SZ may have been stored without its terminator: only the bytes
    // the query returned are ours.
    DWORD length = 0;
    while (length < size && folder[length] != '\0')
        length++;
    if (length == size) {
        if (size == MAX_PATH)
            return FOLDER_ABSENT;
        folder[size] = '\0';
    }
    return length == 0 ? FOLDER_ABSENT : FOLDER_FOUND;
}

// Reads the Send To folder from the shell-folders key and builds the link
// path in it. An unusable value (see ReadFolderValue) counts as no folder.
// A folder the code page cannot name, nor its 8.3 form, or one too long
// for the link path in both forms, is one the tool can't look at: a
// shortcut may be there all the same.
static FolderLookup GetShortcutPath(LPCSTR folderValueName, LPSTR linkPath)
{
    HKEY key;
    LONG opened = RegOpenKeyExA(HKEY_CURRENT_USER, ShellFoldersKey, 0,
                                KEY_QUERY_VALUE, &key);
    if (opened != ERROR_SUCCESS)
        return opened == ERROR_FILE_NOT_FOUND ? FOLDER_ABSENT : FOLDER_UNREADABLE;

    char folder[MAX_PATH];
    // A backslash and the shortcut's name follow the folder.
    int room = 1 + lstrlenA(ShortcutFileName);
    FolderLookup lookup = ReadFolderValue(key, folderValueName, folder);
    if (lookup == FOLDER_FOUND) {
        BOOL tooLong = folder[0] == '\0';
        PathForm form = QueryExactFolder(key, folderValueName, folder, room);
        // Too long in UTF-16 as well, the value names no folder at all.
        if (form == FORM_FAILED && tooLong)
            lookup = FOLDER_ABSENT;
        else if (form != FORM_EXACT)
            lookup = FOLDER_UNREADABLE;
    }
    RegCloseKey(key);
    if (lookup != FOLDER_FOUND)
        return lookup;

    // Plain concatenation, not PathAppendA: the folder as the registry
    // gives it, or its 8.3 form where only that names it exactly.
    if (!CopyPath(linkPath, folder) || !AppendToPath(linkPath, "\\") ||
        !AppendToPath(linkPath, ShortcutFileName))
        return FOLDER_UNREADABLE;
    return FOLDER_FOUND;
}

static BOOL IsPlainAscii(LPCSTR text)
{
    for (; *text != '\0'; text++) {
        if ((BYTE)*text >= 0x80)
            return FALSE;
    }
    return TRUE;
}

// Builds the shortcut's target: the current directory (its 8.3 form where
// its name is not plain ASCII), a backslash, and the script name with its
// ASCII letters upper-cased.
static BOOL GetShortcutTarget(LPSTR targetPath)
{
    DWORD length = GetCurrentDirectoryA(MAX_PATH, targetPath);
    if (length == 0)
        return FALSE;
    // A current directory the code page cannot name would give a target in
    // another folder or none; one longer than MAX_PATH bytes in it may
    // still have an 8.3 form that fits.
    WCHAR wideDirectory[MAX_PATH];
    DWORD wideLength = GetCurrentDirectoryW(MAX_PATH, wideDirectory);
    if (wideLength == 0 || wideLength >= MAX_PATH)
        return FALSE;
    if (length >= MAX_PATH)
        targetPath[0] = '\0';
    // A backslash and the script's name follow.
    int room = 1 + lstrlenA(ShortcutScriptName);
    if (MakeExactAnsiPath(wideDirectory, targetPath, room) != FORM_EXACT)
        return FALSE;
    // The shortcut keeps its target as bytes of this code page (Wine's
    // keeps no UTF-16 form of it): a program of another code page, the
    // shell of a Windows of another language among them, would read a
    // Japanese name as another folder. The 8.3 form, ASCII where the
    // volume makes 8.3 names, reads the same in every code page; where it
    // has none that leads back here, the long form is still right in 932.
    if (!IsPlainAscii(targetPath)) {
        char shortForm[MAX_PATH];
        if (GetExactShortPath(wideDirectory, shortForm, room) == FORM_EXACT)
            lstrcpyA(targetPath, shortForm);
    }

    char script[MAX_PATH];
    if (!CopyPath(script, ShortcutScriptName))
        return FALSE;
    for (char *p = script; *p != '\0'; p++) {
        if (*p >= 'a' && *p <= 'z')
            *p = (char)(*p - 'a' + 'A');
    }
    // A drive root keeps its own backslash too: "C:\\LORVIQ3.WSF".
    return AppendToPath(targetPath, "\\") && AppendToPath(targetPath, script);
}

int SyncSendToCheck(HWND hDlg, int boxId, LPCSTR folderValueName,
                    PassOutcome *outcome)
{
    char linkPath[MAX_PATH];
    FolderLookup lookup = GetShortcutPath(folderValueName, linkPath);
    if (lookup == FOLDER_ABSENT)
        return 0;

    // Only a shortcut known to be missing may clear the box.
    PathState state = lookup == FOLDER_FOUND ? LookAtPath(linkPath) : PATH_UNREADABLE;
    if (state == PATH_UNREADABLE) {
        outcome->unseen |= UNSEEN_SHORTCUT;
        return 0;
    }
    CheckDlgButton(hDlg, boxId, state == PATH_MISSING ? BST_UNCHECKED : BST_CHECKED);
    return 1;
}

int ApplySendToShortcut(HWND hDlg, int boxId, LPCSTR folderValueName,
                        PassOutcome *outcome)
{
    if (outcome->unseen & UNSEEN_SHORTCUT)
        return 0;

    char linkPath[MAX_PATH];
    char targetPath[MAX_PATH];
    FolderLookup lookup = GetShortcutPath(folderValueName, linkPath);
    BOOL wanted = IsDlgButtonChecked(hDlg, boxId) != BST_UNCHECKED;
    int result = 0;

    if (lookup == FOLDER_UNREADABLE) {
        outcome->writeFailed = TRUE;
    } else if (lookup == FOLDER_ABSENT) {
        // No folder to put a shortcut in, and none to take one out of.
        if (wanted)
            outcome->writeFailed = TRUE;
    } else if (!wanted) {
        // Deleting is the test of existence: a shortcut that isn't there
        // is as good as deleted. No script is needed for it.
        if (!DeleteFileA(linkPath)) {
            DWORD error = GetLastError();
            if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
                outcome->writeFailed = TRUE;
        }
    } else if (!GetShortcutTarget(targetPath)) {
        outcome->writeFailed = TRUE;
    } else {
        // Started from a zip or a download folder, the tool finds no script
        // beside it: a shortcut there would point at nothing, and saving it
        // would break the one that works. The choice is dropped as a
        // ticked entry without its page is.
        switch (LookAtPath(targetPath)) {
        case PATH_FILE:
            result = CreateShortcut(linkPath, ShortcutDescription, targetPath);
            if (!result)
                outcome->writeFailed = TRUE;
            break;
        case PATH_UNREADABLE:
            outcome->writeFailed = TRUE;
            break;
        default:  // missing, or a folder of that name
            CheckDlgButton(hDlg, boxId, BST_UNCHECKED);
            outcome->notFound = TRUE;
            break;
        }
    }
    return result;
}

int CreateShortcut(LPCSTR linkPath, LPCSTR description, LPCSTR targetPath)
{
    int result = 0;
    // Only a successful CoInitialize (S_OK or S_FALSE) is ours to balance.
    HRESULT initialized = CoInitialize(NULL);

    IShellLinkA *link = NULL;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER,
                                   IID_IShellLinkA, (LPVOID *)&link))) {
        IPersistFile *file = NULL;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, (void **)&file))) {
            // MAX_PATH bytes never make more than MAX_PATH UTF-16 units.
            WCHAR widePath[MAX_PATH];
            if (SUCCEEDED(link->SetPath(targetPath)) &&
                SUCCEEDED(link->SetDescription(description)) &&
                MultiByteToWideChar(CP_ACP, 0, linkPath, -1, widePath,
                                    MAX_PATH) > 0 &&
                SUCCEEDED(file->Save(widePath, TRUE)))
                result = 1;
            file->Release();
        }
        link->Release();
    }

    if (SUCCEEDED(initialized))
        CoUninitialize();
    return result;
}
