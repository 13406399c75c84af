// The per-user data folder and path.js, the one-line script that tells the
// product's pages where their data file lives.
#include "core/integration_table.h"
#include "core/path_join.h"
#include "core/path_state.h"

int WriteDataPathScript(HWND hDlg, LPCSTR toolFolder)
{
    char dataPath[MAX_PATH];
    WCHAR wideAppData[MAX_PATH];
    if (!SHGetSpecialFolderPathW(hDlg, wideAppData, CSIDL_APPDATA, FALSE))
        return 0;
    // The ANSI call fails where the folder's name is longer in the code
    // page than MAX_PATH bytes: its 8.3 form may still fit.
    if (!SHGetSpecialFolderPathA(hDlg, dataPath, CSIDL_APPDATA, FALSE))
        dataPath[0] = '\0';
    // path.js must name the folder the pages will find: where the code page
    // can say neither form of it, nothing is made or written.
    int room = 1 + lstrlenA(DataFolderName) + 1 + lstrlenA(DataFileName);
    if (MakeExactAnsiPath(wideAppData, dataPath, room) != FORM_EXACT)
        return 0;
    if (!JoinPath(dataPath, DataFolderName))
        return 0;
    // An existing folder is fine; only this last level is made. A folder
    // that can't be made does not stop path.js, but the pass is not whole.
    // ERROR_ALREADY_EXISTS also stands for a file of that name, which is no
    // folder to keep data in and is left as it is.
    BOOL folderReady = CreateDirectoryA(dataPath, NULL);
    if (!folderReady && GetLastError() == ERROR_ALREADY_EXISTS)
        folderReady = LookAtPath(dataPath) == PATH_FOLDER;

    char scriptPath[MAX_PATH];
    char escaped[ESCAPED_PATH_SIZE];
    if (!CopyPath(scriptPath, toolFolder) ||
        !JoinPath(scriptPath, ScriptFileName) ||
        !JoinPath(dataPath, DataFileName) ||
        !EscapeScriptPath(dataPath, escaped, sizeof(escaped)))
        return 0;

    // Text mode: the line ends in CR LF on Windows.
    FILE *script = fopen(scriptPath, "w");
    if (script == NULL)
        return 0;
    BOOL written = fprintf(script, ScriptLineFormat, escaped) >= 0;
    // fclose flushes: a full disk shows up here, not in fprintf.
    if (fclose(script) != 0)
        written = FALSE;
    return written && folderReady;
}
