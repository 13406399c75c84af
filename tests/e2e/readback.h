// The end-to-end driver's readers: the user's state as the tool finds it,
// the product folders the scenarios set up, and checks of what the tool
// wrote, read back with the platform's own readers (registry, shell link
// object, files). Every check takes the caller's line through its macro.
#ifndef LQ_TESTS_E2E_READBACK_H
#define LQ_TESTS_E2E_READBACK_H

#include <string>

#include "tests/e2e/e2e.h"

// The user's application-data folder and the Send To folder (the "SendTo"
// value of Shell Folders, where the tool looks), and the shortcut's path in
// it. A machine without them is no fixture: the run ends.
void GetAppDataFolder(LPSTR path);
void GetSendToFolder(LPSTR path);
void GetShortcutPath(LPSTR path);
// Names folder as the Send To folder, for a scenario that needs another.
void SetSendToFolder(LPCSTR folder);
// Whether path names no host but this machine (a local path, or a share of
// 127.0.0.1 or localhost). A scenario names no other: a host's name would
// be looked up on the network, and whoever answered could be sent the
// account's credentials.
BOOL OnThisMachine(LPCSTR path);

// Wine's settings for one program, by its file name, under HKCU: where a
// scenario gives a program a DLL load order of its own. The programs given
// one: the tool, then the DLL-planting scenario's control.
std::string WineProgramKey(LPCSTR program);
extern const char *const LoadOrderPrograms[2];

// The user's folders that scenarios redirect (the application-data folder,
// the Send To folder) are recorded under HKCU\Software\lq e2e before each
// scenario, so that a run cut short is undone by the next one: the record
// is there from the start of a scenario until what it set up is removed
// and the folders are back (and after a scenario kept for a look).
// runCutShort: the driver is starting, and a record there is what a run
// before left; it says so in one line. Otherwise the scenario has just
// ended (or stopped at a fixture) and a value it left changed is named as a
// step. A value that cannot be put back ends the run and keeps the record.
// TRUE when there was a record. ForgetUserFolders deletes it.
void RecordUserFolders(void);
BOOL PutBackUserFolders(BOOL runCutShort);
void ForgetUserFolders(void);
// A folder under TestRoot.
void TestFolder(LPSTR path, LPCSTR name);
// What a Lorvi-Q folder holds for the tool: the two pages and the script
// the Send To shortcut points at.
enum ProductFiles {
    NO_PRODUCT_FILES = 0,
    VIEW_PAGE = 1,
    LIST_PAGE = 2,
    SEND_TO_SCRIPT = 4,
    ALL_PRODUCT_FILES = VIEW_PAGE | LIST_PAGE | SEND_TO_SCRIPT,
};
// Makes folder with the product files asked for (ProductFiles bits) in it;
// MakeToolFolder copies lq_setup.exe in too.
void MakeProductFolder(LPCSTR folder, int files);
void MakeToolFolder(LPCSTR folder, int files);
// The 8.3 form of folder, which the context-menu entries hold.
void ShortForm(LPCSTR folder, LPSTR shortFolder);
// The shortcut's target for the tool started in currentDirectory.
void ScriptTarget(LPCSTR currentDirectory, LPSTR target);

// Row 0 is the entry of box 1000, row 1 that of box 1001.
void ExpectNoMenuKey_(int line, int row);
// The row's key holds the page path in shortFolder (with its terminating
// zero) and a one-byte "contexts", and nothing else.
void ExpectMenuEntry_(int line, int row, LPCSTR shortFolder);
void ExpectNoShortcut_(int line);
// The shortcut points at expectedTarget, with the description and nothing else.
void ExpectShortcut_(int line, LPCSTR expectedTarget);
void ExpectNoScript_(int line, LPCSTR toolFolder);
// path.js in toolFolder names escapedDataPath, spelled as the script must.
void ExpectScript_(int line, LPCSTR toolFolder, LPCSTR escapedDataPath);
// path.js names filter.dat in the data folder of a plain-ASCII
// application-data folder, and that data folder is there.
void ExpectScriptForAppData_(int line, LPCSTR toolFolder);

#define ExpectNoMenuKey(...) ExpectNoMenuKey_(LQ_HERE, __VA_ARGS__)
#define ExpectMenuEntry(...) ExpectMenuEntry_(LQ_HERE, __VA_ARGS__)
#define ExpectNoShortcut() ExpectNoShortcut_(LQ_HERE)
#define ExpectShortcut(...) ExpectShortcut_(LQ_HERE, __VA_ARGS__)
#define ExpectNoScript(...) ExpectNoScript_(LQ_HERE, __VA_ARGS__)
#define ExpectScript(...) ExpectScript_(LQ_HERE, __VA_ARGS__)
#define ExpectScriptForAppData(...) ExpectScriptForAppData_(LQ_HERE, __VA_ARGS__)

#endif
