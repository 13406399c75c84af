// What is at a path: a file, a folder, nothing, or what cannot be told.
#ifndef LQ_CORE_PATH_STATE_H
#define LQ_CORE_PATH_STATE_H

#include "platform/win32.h"

// What is at a path, as GetFileAttributesA tells it. PATH_UNREADABLE is
// anything but a plain "not there": a name Windows refuses, a server that
// does not answer, a folder the user may not list.
enum PathState { PATH_FILE, PATH_FOLDER, PATH_MISSING, PATH_UNREADABLE };
PathState LookAtPath(LPCSTR path);

#endif
