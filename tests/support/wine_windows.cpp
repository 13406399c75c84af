// Whether the Windows the tests run on is Wine, which only Windows itself
// can be asked.
#include "tests/support/machine.h"

BOOL RunningUnderWine(void)
{
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != NULL && GetProcAddress(ntdll, "wine_get_version") != NULL;
}
