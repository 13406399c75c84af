// The control of the DLL-planting scenario: placed in the folder where DLLs
// were planted and started as the tool is, it loads each name given by bare
// name, as system code loads DLLs at run time. Each planted DLL must leave
// its mark then, or the scenario could pass by seeing nothing.
//   plant_control.exe NAME...   exits with the number of names not loaded
#include "platform/win32.h"

int main(int argc, char **argv)
{
    int missed = 0;
    for (int i = 1; i < argc; i++) {
        if (!LoadLibraryA(argv[i]))
            missed++;
    }
    return missed;
}
