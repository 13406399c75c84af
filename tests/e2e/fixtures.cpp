// The end-to-end driver's fixtures: product folders in the working folder
// and the folders the scenarios name in the account.
#include "tests/e2e/fixtures.h"

#include <string>

#include "tests/support/expected_texts.h"
#include "tests/support/machine.h"

const char UnreachableSendTo[] = "\\\\127.0.0.1\\lq-no-such-share\\SendTo";
const char FileInDataFolderPlace[] = "someone else's file\r\n";
const char DriveRootScript[] = "C:\\lorviq3.wsf";
// The bytes of the product folders' script (MakeProductFolder), which the
// scenario has always put there: one an earlier driver left is known too.
const char DriveRootScriptText[] = "<job><script language=\"JScript\"></script></job>\r\n";

void TestFolder(LPSTR path, LPCSTR name)
{
    lstrcpyA(path, JoinForTest(TestRoot, name).c_str());
}

void MakeToolFolder(LPCSTR folder, int files)
{
    MakeProductFolder(folder, files);
    std::string exe = JoinForTest(folder, "lq_setup.exe");
    if (!CopyFileA(ToolSource, exe.c_str(), FALSE))
        FixtureFailed("cannot copy %s to %s", ToolSource, exe.c_str());
}

void ShortForm(LPCSTR folder, LPSTR shortFolder)
{
    DWORD length = GetShortPathNameA(folder, shortFolder, MAX_PATH);
    // On a buffer too small the call returns the size it needs, not 0, so both ends are tested.
    if (length == 0 || length >= MAX_PATH)
        FixtureFailed("no short form of %s", folder);
}

void ScriptTarget(LPCSTR currentDirectory, LPSTR target)
{
    // A name that is not plain ASCII is held through its 8.3 form.
    char folder[MAX_PATH];
    lstrcpyA(folder, currentDirectory);
    for (LPCSTR p = currentDirectory; *p != '\0'; p++) {
        if ((BYTE)*p >= 0x80) {
            ShortForm(currentDirectory, folder);
            break;
        }
    }
    lstrcpyA(target, JoinForTest(folder, "LORVIQ3.WSF").c_str());
}

void SetSendToFolder(LPCSTR folder)
{
    // The + 1 stores the terminating zero as part of the data.
    WriteRegValue(ExpectedShellFoldersKey, "SendTo", REG_SZ, std::string(folder, lstrlenA(folder) + 1));
}

BOOL OnThisMachine(LPCSTR path)
{
    static const char *const Hosts[] = { "\\\\127.0.0.1\\", "\\\\localhost\\" };
    if (path[0] != '\\' || path[1] != '\\')
        return TRUE;
    for (int i = 0; i < 2; i++) {
        // The backslash ending each entry makes the whole host name count: \\localhost2\x does not
        // match.
        if (!StrCmpNIA(path, Hosts[i], lstrlenA(Hosts[i])))
            return TRUE;
    }
    return FALSE;
}
