// Byte-string path helpers of the core, which the entry point shares. Every
// join checks its room first: a path that would pass MAX_PATH is refused,
// never cut short.
#ifndef LQ_CORE_PATH_JOIN_H
#define LQ_CORE_PATH_JOIN_H

#include "platform/win32.h"

// The character after the one at p: two bytes for a lead byte of the ANSI
// code page followed by a trail byte, else one. Never steps past the
// terminating zero.
LPCSTR NextAnsiChar(LPCSTR p);

// TRUE when the last character of path is a backslash (not a trail byte).
BOOL EndsWithBackslash(LPCSTR path);

// Copies src into the MAX_PATH buffer dest. FALSE, dest untouched, when
// src does not fit.
BOOL CopyPath(LPSTR dest, LPCSTR src);

// Joins more to path as PathAppendA does (exactly one backslash between),
// in a MAX_PATH buffer. FALSE when the result would not fit (path is then
// unchanged) or the join itself fails (path is then not to be used).
BOOL JoinPath(LPSTR path, LPCSTR more);

// Appends text to path by plain concatenation, in a MAX_PATH buffer. FALSE,
// path unchanged, when the result would not fit.
BOOL AppendToPath(LPSTR path, LPCSTR text);

// What is at a path, as GetFileAttributesA tells it. PATH_UNREADABLE is
// anything but a plain "not there": a name Windows refuses, a server that
// does not answer, a folder the user may not list.
enum PathState { PATH_FILE, PATH_FOLDER, PATH_MISSING, PATH_UNREADABLE };
PathState LookAtPath(LPCSTR path);

#endif
