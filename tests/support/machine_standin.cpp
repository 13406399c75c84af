// The test machine on the stand-in: a whole new machine for every test.
#include "tests/support/machine.h"

#include <string.h>

#include "tests/standin/standin_control.h"

void MachineSetUp(void)
{
    StandinReset();
}

void MachineTearDown(void)
{
    StandinCleanup();
}

const char *MachineRoot(void)
{
    return "C:";
}

HWND MachineCreateDialog(void)
{
    return StandinCreateDialog();
}

BOOL RunningUnderWine(void)
{
    return FALSE;
}

BOOL MachineUseCodePage(UINT codePage)
{
    StandinSetCodePage(codePage);
    return TRUE;
}

void MachineGiveShortName(LPCSTR longPath, LPCSTR shortName)
{
    StandinSetShortName(longPath, shortName);
}

RegRead StoredRegValue(LPCSTR keyPath, LPCSTR valueName)
{
    // Starts as an absent value, so type and data are defined even when the call fills in neither.
    RegRead read = { FALSE, REG_NONE, std::string() };
    read.exists = StandinStoredValue(keyPath, valueName, &read.type, &read.data);
    return read;
}

void MachineSetAppData(LPCSTR path, LPSTR actual)
{
    StandinSetAppDataFolder(path);
    // The folder is taken as given; actual must have room for it and its terminator.
    strcpy(actual, path);
}
