// The one door from the core and the dialog to the Windows API (ANSI).
// On Windows it is the SDK; elsewhere it is the stand-in under standin/,
// which reproduces the documented behaviour the program relies on.
#ifndef LQ_PLATFORM_WIN32_H
#define LQ_PLATFORM_WIN32_H

#ifdef _WIN32
// stdio.h first: <windows.h> reaches libstdc++'s os_defines.h, which would
// turn MinGW's own printf family back on (tens of KB) in place of msvcrt's.
#include <stdio.h>
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shlwapi.h>
#else
#include "platform/standin/standin.h"
#endif

#endif
