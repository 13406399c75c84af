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

// How a folder that Windows gave both in the ANSI code page and in UTF-16
// reads in that code page. The ANSI calls convert with the code page's best
// fit: a character it lacks becomes a look-alike or '?', and the path then
// names another folder or none (a yen sign in code page 932 becomes a
// backslash). A name may also be longer in the code page than in UTF-16
// (two bytes for each kanji), too long for MAX_PATH bytes.
enum PathForm {
    FORM_EXACT,      // the ANSI path names exactly the folder meant
    FORM_UNSAYABLE,  // neither the path nor its 8.3 form can be said
    FORM_FAILED,     // a conversion failed: no form at all
};

// Checks ansi, the MAX_PATH folder an ANSI call gave ("" where it did not
// fit), against wideFolder, the same folder as the UTF-16 call gives it.
// Where ansi names wideFolder exactly and leaves room bytes free in
// MAX_PATH for what the caller joins to it, it stays as it is; where it
// does not, ansi becomes the 8.3 form (see GetExactShortPath). Anything but
// FORM_EXACT leaves ansi not to be used; FORM_FAILED also where ansi is ""
// though the exact form would have fitted.
PathForm MakeExactAnsiPath(LPCWSTR wideFolder, LPSTR ansi, int room);

// The 8.3 form of wideFolder in the ANSI code page, exactly, leaving room
// bytes free in MAX_PATH. Windows' path rules drop a final space or dot
// from a name, so it is asked for with a trailing backslash, and taken only
// where it leads back to wideFolder itself (Wine gives the 8.3 form of
// "sp" for "sp \"). FORM_UNSAYABLE where there is no such form; where
// the volume makes no 8.3 names it is the long form.
PathForm GetExactShortPath(LPCWSTR wideFolder, LPSTR ansi, int room);

#endif
