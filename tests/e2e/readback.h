// The end-to-end driver's readers: the user's folders as the tool finds
// them, and checks of what the tool wrote, read back with the platform's
// own readers (registry, shell link object, files). Every check takes the
// caller's line through its macro.
#ifndef LQ_TESTS_E2E_READBACK_H
#define LQ_TESTS_E2E_READBACK_H

#include "tests/e2e/e2e.h"

// The user's application-data folder and the Send To folder (the "SendTo"
// value of Shell Folders, where the tool looks), and the shortcut's path in
// it. A machine without them is no fixture: the run ends.
void GetAppDataFolder(LPSTR path);
void GetSendToFolder(LPSTR path);
// The same without ending the run: FALSE when no Send To folder is named.
BOOL ReadSendToFolder(LPSTR path);
void GetShortcutPath(LPSTR path);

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
