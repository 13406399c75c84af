// The integration core: the fixed table of what the tool manages, and the
// passes that read and apply it. Everything here runs on the dialog's
// thread and works on the dialog's check boxes, the only store of the
// user's choices.
#ifndef LQ_CORE_INTEGRATION_TABLE_H
#define LQ_CORE_INTEGRATION_TABLE_H

#include "platform/win32.h"
#include "res/resource.h"

// One Internet Explorer context-menu entry. The last component of keyPath
// is the text the menu shows; only the lowest byte of contextMask is ever
// written.
struct MenuEntry {
    LPCSTR keyPath;      // under HKEY_CURRENT_USER
    LPCSTR pageName;     // file in the tool folder, kept in lower case
    DWORD  contextMask;  // 0x01 default, 0x02 images, 0x04 controls,
                         // 0x08 tables, 0x10 selection, 0x20 anchors
};

enum { MENU_ENTRY_COUNT = 2 };

// Row i is bound to check box MenuEntryBoxId(i) = IDC_VIEW_IMAGE + i.
extern const MenuEntry MenuEntryTable[MENU_ENTRY_COUNT];
int MenuEntryBoxId(int row);

// The Send To shortcut.
extern const char ShellFoldersKey[];      // under HKEY_CURRENT_USER
extern const char SendToValueName[];      // value naming the Send To folder
extern const char ShortcutFileName[];
extern const char ShortcutScriptName[];   // upper-cased before use
extern const char ShortcutDescription[];

// The data-path script.
extern const char DataFolderName[];       // under CSIDL_APPDATA
extern const char DataFileName[];         // in the data folder
extern const char ScriptFileName[];       // in the tool folder
extern const char ScriptLineFormat[];

// Outcome messages; all share the dialog's caption.
extern const char MessageCaption[];
extern const char SuccessMessage[];
extern const char NotFoundMessage[];
extern const char PartialFailureMessage[];

// The escaped data path gets twice MAX_PATH: every byte may double.
enum { ESCAPED_PATH_SIZE = 2 * MAX_PATH };

// --- Context-menu entries -------------------------------------------------

// Ticks the box of every row whose key exists; leaves the others alone.
// Returns the rows whose key could not be looked at, bit i for row i, or 0
// when every key was seen (the box of an unseen row stays as it was,
// though its key may exist).
int ScanMenuEntries(HWND hDlg);

// Writes each ticked row's key (page path in shortToolFolder, context mask)
// and deletes each clear row's key; the rows in leaveRows (bit i for row i)
// are neither written nor deleted. Returns 0 when the page of a ticked row
// is missing (its box is then cleared), else 1. Sets *writeFailed to TRUE
// when a key or value could not be written or a key not deleted; leaves it
// alone otherwise. writeFailed may be NULL.
int ApplyMenuEntries(HWND hDlg, LPCSTR shortToolFolder, int leaveRows,
                     BOOL *writeFailed);

// --- Send To shortcut -----------------------------------------------------

// Sets box boxId from the shortcut's existence in the folder named by
// folderValueName under ShellFoldersKey. Returns 1; 0 (box untouched) when
// that folder can't be found; -1 (box untouched) when the folder or the
// shortcut could not be looked at.
int SyncSendToCheck(HWND hDlg, int boxId, LPCSTR folderValueName);

// Creates the shortcut (target: the current directory's script) when box
// boxId is ticked, deletes it when clear. Returns CreateShortcut's result,
// or 0 when the box is clear or the folder can't be found. Sets
// *writeFailed to TRUE when the box's choice could not be carried out;
// writeFailed may be NULL.
int ApplySendToShortcut(HWND hDlg, int boxId, LPCSTR folderValueName,
                        BOOL *writeFailed);

// Saves a shell link at linkPath with the given target and description,
// replacing an existing one. Returns 1 when the file was saved, else 0.
int CreateShortcut(LPCSTR linkPath, LPCSTR description, LPCSTR targetPath);

// --- Data-path script -----------------------------------------------------

// Writes path as the body of a JavaScript string literal: every backslash
// doubled except one that is the trail byte of a double-byte character of
// the ANSI code page. Returns 0 (escaped left empty) when the result would
// not fit in escapedSize bytes.
int EscapeScriptPath(LPCSTR path, LPSTR escaped, int escapedSize);

// Creates the per-user data folder and writes the one-line path.js into
// longToolFolder. Returns 1 when the folder is there and the file was
// written whole, else 0.
int WriteDataPathScript(HWND hDlg, LPCSTR longToolFolder);

// --- Settings passes ------------------------------------------------------

// The load pass, run while the dialog initialises: ticks what exists,
// re-applies it silently, and on a missing page disables OK and says so.
// An integration it could not tell the existence of is left alone (the
// silent pass would remove what it failed to see); the others are still
// re-applied.
void LoadSettings(HWND hDlg);

// The apply pass. report 0: silent (inside the load pass); report 1: also
// writes path.js and shows the outcome. Returns 0 when a ticked entry's
// page (or the tool folder itself) is missing, else 1.
int ApplySettings(HWND hDlg, int report);

#endif
