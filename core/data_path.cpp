// The per-user data folder and path.js, the one-line script that tells the
// product's pages where their data file lives.
#include "core/integration_table.h"
#include "core/path_join.h"

int EscapeScriptPath(LPCSTR path, LPSTR escaped, int escapedSize)
{
    int out = 0;
    for (LPCSTR p = path; *p != '\0';) {
        LPCSTR next = NextAnsiChar(p);
        // A 0x5C that ends a double-byte character (表, ソ) is not a
        // backslash and must stay single.
        BOOL backslash = (next == p + 1 && *p == '\\');
        int needed = backslash ? 2 : (int)(next - p);
        if (out + needed + 1 > escapedSize) {
            if (escapedSize > 0)
                escaped[0] = '\0';
            return 0;
        }
        if (backslash)
            escaped[out++] = '\\';
        while (p < next)
            escaped[out++] = *p++;
    }
    escaped[out] = '\0';
    return 1;
}

int WriteDataPathScript(HWND hDlg, LPCSTR longToolFolder)
{
    char dataPath[MAX_PATH];
    if (!SHGetSpecialFolderPathA(hDlg, dataPath, CSIDL_APPDATA, FALSE))
        return 0;
    if (!JoinPath(dataPath, DataFolderName))
        return 0;
    // An existing folder is fine; only this last level is made.
    CreateDirectoryA(dataPath, NULL);

    char scriptPath[MAX_PATH];
    char escaped[ESCAPED_PATH_SIZE];
    if (!CopyPath(scriptPath, longToolFolder) ||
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
    return written;
}
