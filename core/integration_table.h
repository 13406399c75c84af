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
    DWORD  contextMask;  // Internet Explorer's bits: 0x01 default, 0x02
                         // images, 0x04 controls, 0x08 tables, 0x10 text
                         // selection, 0x20 anchors; the table's 0x7F also
                         // sets 0x40, the menu of unknown elements
                         // (CONTEXT_MENU_UNKNOWN, 6, in mshtmhst.h), as
                         // the product always has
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

// The refusal where the ANSI code page is not 932, in UTF-16 so that it
// reads right whatever the code page: Japanese, then English.
extern const WCHAR WideMessageCaption[];
extern const WCHAR OtherCodePageMessage[];

// The escaped data path gets twice MAX_PATH: every byte may double.
enum { ESCAPED_PATH_SIZE = 2 * MAX_PATH };

// --- What a pass met --------------------------------------------------------

// Filled by the functions of a pass as they go and read by the settings
// passes at its end; starts zeroed. A field is only ever set, never cleared.
struct PassOutcome {
    // A ticked choice points at something that is not there (an entry's
    // page, the shortcut's script, the tool's own folder): its box has been
    // cleared and the not-found message follows.
    BOOL notFound;
    // A choice that could not be carried out: a key, value, file or folder
    // not written or not removed.
    BOOL writeFailed;
    // What the load pass could not look at (UNSEEN_ROW(i) for entry row i,
    // UNSEEN_SHORTCUT): its box may be wrong, so the pass leaves it alone.
    int unseen;
};

#define UNSEEN_ROW(row) (1 << (row))
enum { UNSEEN_SHORTCUT = 1 << MENU_ENTRY_COUNT };

// --- Context-menu entries -------------------------------------------------

// Ticks the box of every row whose key exists; leaves the others alone. A
// key that could not be looked at (an error other than not-there) is marked
// unseen in *outcome.
void ScanMenuEntries(HWND hDlg, PassOutcome *outcome);

// Writes each ticked row's key (page path in toolFolder, its 8.3 form
// where it has one, and the context mask)
// and deletes each clear row's key; unseen rows are neither written nor
// deleted. A ticked row whose page is missing has its box cleared and its
// key left as it was (notFound). Returns 0 when a page was missing, else 1.
int ApplyMenuEntries(HWND hDlg, LPCSTR toolFolder, PassOutcome *outcome);

// --- Send To shortcut -----------------------------------------------------

// Sets box boxId from the shortcut's existence in the folder named by
// folderValueName under ShellFoldersKey. Returns 1 when it set the box; 0
// (box untouched) when that folder can't be found or the folder or the
// shortcut could not be looked at, which is marked unseen in *outcome.
int SyncSendToCheck(HWND hDlg, int boxId, LPCSTR folderValueName,
                    PassOutcome *outcome);

// Box boxId ticked: saves the shortcut, whose target is the script in the
// current directory (through its 8.3 form where its name is not plain
// ASCII, so that every code page reads it), once that script is found
// there as a file; a missing
// script clears the box and leaves any shortcut as it was (notFound). Box
// clear: deletes the shortcut. Does nothing when marked unseen. Returns
// CreateShortcut's result, or 0 when nothing was saved.
int ApplySendToShortcut(HWND hDlg, int boxId, LPCSTR folderValueName,
                        PassOutcome *outcome);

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
// toolFolder (its long form, or its 8.3 form where only that is exact).
// Returns 1 when the folder is there and the file was written whole, else 0.
int WriteDataPathScript(HWND hDlg, LPCSTR toolFolder);

// --- Settings passes ------------------------------------------------------

// Every name and text of the table is code page 932: in another code page
// (Windows 10 of another language ignores the manifest's request for 932)
// an entry's name would be split at a trail byte 0x5C into nested keys and
// path.js would read as another path. Returns 1 where the ANSI code page is
// 932; elsewhere shows OtherCodePageMessage, owned by no window, and
// returns 0: the caller then changes nothing.
int CheckCodePage(void);

// The load pass, run while the dialog initialises: ticks what exists and
// re-applies it silently, then, when something ticked points at what is
// not there (an entry's page, the shortcut's script, the tool's own
// folder), disables OK and says so. What it could not look at is left
// alone (re-applying would remove what it failed to see); the rest is
// re-applied all the same. It writes no path.js and shows nothing else.
void LoadSettings(HWND hDlg);

// The apply pass. report 1, as OK runs it: applies every box, writes
// path.js and shows the outcome (not found, partial failure or success),
// looking again at everything, whatever the opening could see. report 0:
// the boxes alone, silently, without path.js; the load pass runs the same
// steps itself, with what it could not see left out. Each folder is
// checked against its UTF-16 name: one the code page cannot hold, or whose
// name is longer than MAX_PATH bytes in it, is used through its 8.3 name;
// an 8.3 name is asked for so that a final space or dot stays, and taken
// only where it leads back to the folder itself. A folder the code page
// can say in neither form is not used at all, a failed write rather than a
// missing one. Returns 0 when something ticked is missing (as above), else
// 1. Windows' critical-error boxes stay away while either pass touches a
// disk; the caller's error mode is back when it returns.
int ApplySettings(HWND hDlg, int report);

#endif
