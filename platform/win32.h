// The one door from the core and the dialog to the Windows API (ANSI).
// On Windows it is the SDK; elsewhere it is the tests' stand-in
// (tests/standin/), which reproduces the documented behaviour the program
// relies on.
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
// A UTF-16 literal of the type the W calls take.
#define WIDE_TEXT(text) L##text
#else
// Found through the include folder the host build gives the core: the
// build says which Windows the core is compiled against, and the product's
// sources name no test folder.
#include "standin.h"
#endif

#endif
