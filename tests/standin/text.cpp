// Code pages of the stand-in: 1252 and 932, lead bytes, conversion to and
// from UTF-16 (with the best fit a test sets), and the lstr* byte-string
// helpers.
#include <iconv.h>
#include <string.h>

#include "tests/standin/internal.h"

namespace {

// Code page 1252 differs from Latin-1 only in 0x80-0x9F; the five unused
// bytes map to the C1 controls of the same value, as Windows maps them.
const WCHAR Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The gap from 0xA0 to 0xDF matters: 932 has one-byte katakana there. 0x83 starts a pair, 0xB1
// stands alone.
BOOL IsLeadByteIn(UINT codePage, BYTE c)
{
    return codePage == 932 && ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC));
}

// Converts one character of code page 932 through the host's iconv.
WCHAR Cp932ToWide(const char *bytes, size_t count)
{
    // Naming the byte order keeps iconv from writing a byte order mark, which would take two of
    // the four output bytes.
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    if (cd == (iconv_t)-1)
        return u'?';
    char in[2] = { bytes[0], count > 1 ? bytes[1] : '\0' };
    char out[4] = { 0 };
    char *inp = in;
    char *outp = out;
    size_t inLeft = count;
    size_t outLeft = sizeof(out);
    size_t done = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    // Two bytes left of four means exactly one UTF-16 unit was written. A lead byte without its
    // second byte makes iconv fail and ends here too.
    if (done == (size_t)-1 || outLeft != 2)
        return u'\x30FB';  // what Windows gives for an undefined character
    // Low byte first: 0x82 0xA0 comes out as 0x42 0x30 and gives U+3042. The BYTE casts stop a
    // char above 0x7F from spreading its sign bit.
    return (WCHAR)((BYTE)out[0] | ((BYTE)out[1] << 8));
}

// The exact form of w in code page 932, or 0 bytes: iconv maps some
// characters one way only (U+00A5 onto 0x5C), which Windows counts as best
// fit, so only a character that comes back as itself is exact.
int WideToCp932(WCHAR w, char *out)
{
    iconv_t cd = iconv_open("CP932", "UTF-16LE");
    if (cd == (iconv_t)-1)
        return 0;
    char in[2] = { (char)(w & 0xFF), (char)(w >> 8) };
    char *inp = in;
    char *outp = out;
    size_t inLeft = 2;
    // Matches the two-byte buffer the callers pass, enough for one character of 932.
    size_t outLeft = 2;
    size_t done = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    // Half of a surrogate pair fails here, as it is no character alone.
    if (done == (size_t)-1)
        return 0;
    int n = (int)(2 - outLeft);
    // For U+00A5 the byte 0x5C reads back as U+005C, which differs, so the caller goes on to the
    // best fit.
    if (n == 0 || Cp932ToWide(out, (size_t)n) != w)
        return 0;
    return n;
}

// The exact form of w in code page cp, or 0 bytes.
int ExactForm(UINT cp, WCHAR w, char *out)
{
    // ASCII has the same bytes in both pages, so it needs no iconv.
    if (w < 0x80) {
        out[0] = (char)w;
        return 1;
    }
    if (cp == 932)
        return WideToCp932(w, out);
    // From 0xA0 to 0xFF the byte equals the character. 0x80 to 0x9F go to the table: U+0081 is
    // found there, U+0080 is not, because byte 0x80 is U+20AC.
    if (w <= 0xFF && (w < 0x80 || w > 0x9F)) {
        out[0] = (char)w;
        return 1;
    }
    for (int k = 0; k < 32; k++) {
        if (Cp1252High[k] == w) {
            // The table index is the distance from 0x80: U+20AC at 0 gives 0x80, U+0178 at 31
            // gives 0x9F.
            out[0] = (char)(0x80 + k);
            return 1;
        }
    }
    return 0;
}

// What a test says the code page's best fit makes of a character it lacks.
std::vector<std::pair<WCHAR, std::string>> bestFit;

std::string Utf8Of(const std::u16string &wide)
{
    std::string out;
    for (size_t i = 0; i < wide.size(); i++) {
        uint32_t c = wide[i];
        // A surrogate without its partner does not match and is written as three bytes, so the
        // record still shows it.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
            wide[i + 1] <= 0xDFFF) {
            // 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The extra step of i passes
            // over the second half.
            c = 0x10000 + ((c - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
            i++;
        }
        if (c < 0x80) {
            out += (char)c;
        } else if (c < 0x800) {
            // U+00E9 becomes 0xC3 0xA9: the top bits go in the first byte, the low six in the
            // second.
            out += (char)(0xC0 | (c >> 6));
            out += (char)(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += (char)(0xE0 | (c >> 12));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        } else {
            out += (char)(0xF0 | (c >> 18));
            out += (char)(0x80 | ((c >> 12) & 0x3F));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

UINT GetACP(void)
{
    StandinStartCall(StandinCallNamed("GetACP"), 0, NULL);
    return StandinCodePage;
}

BOOL StandinIsLeadByte(BYTE c)
{
    return IsLeadByteIn(StandinCodePage, c);
}

BOOL IsDBCSLeadByte(BYTE TestChar)
{
    StandinCall asked = StandinCallNamed("IsDBCSLeadByte");
    StandinStartCall(asked, 0, NULL);
    return StandinIsLeadByte(TestChar);
}

// length bytes in code page cp as UTF-16 (932, or else 1252).
static std::u16string ToWideIn(UINT cp, const char *bytes, size_t length)
{
    std::u16string wide;
    for (size_t i = 0; i < length;) {
        BYTE c = (BYTE)bytes[i];
        // A lead byte that is the last byte has no partner; it goes to the next branch alone and
        // becomes U+30FB. Each round adds one unit, so the result never has more units than there
        // were bytes.
        if (IsLeadByteIn(cp, c) && i + 1 < length) {
            wide.push_back(Cp932ToWide(bytes + i, 2));
            i += 2;
        } else if (cp == 932 && c >= 0x80) {
            // One-byte katakana, such as 0xB1 for U+FF71.
            wide.push_back(Cp932ToWide(bytes + i, 1));
            i++;
        } else if (cp != 932 && c >= 0x80 && c <= 0x9F) {
            wide.push_back(Cp1252High[c - 0x80]);
            i++;
        } else {
            // ASCII, and in 1252 also 0xA0 to 0xFF, keep their value. In 932 the byte 0x5C
            // therefore stays a backslash.
            wide.push_back((WCHAR)c);
            i++;
        }
    }
    return wide;
}

int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr,
                        int cbMultiByte, LPWSTR lpWideCharStr, int cchWideChar)
{
    StandinCall asked = StandinCallNamed("MultiByteToWideChar");
    asked.CodePage = CodePage;
    asked.dwFlags = dwFlags;
    if (lpMultiByteStr != NULL) {
        // The arguments are recorded before they are checked, so a call refused below is in the
        // record too, with failed FALSE unless a fault hit it.
        asked.lpMultiByteStr = cbMultiByte < 0 ? std::string(lpMultiByteStr)
                                               : std::string(lpMultiByteStr, (size_t)cbMultiByte);
    }
    asked.cbMultiByte = cbMultiByte;
    asked.cchWideChar = cchWideChar;
    DWORD error;
    // 0 for a size query or a negative count, so a fault then poisons nothing.
    size_t wideBytes = cchWideChar > 0 ? (size_t)cchWideChar * sizeof(WCHAR) : 0;
    if (StandinStartCall(asked, ERROR_NO_UNICODE_TRANSLATION, &error,
                         { { lpWideCharStr, wideBytes } })) {
        StandinSetError(error);
        return 0;
    }
    if (lpMultiByteStr == NULL || cchWideChar < 0) {
        StandinSetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    UINT cp = CodePage == CP_ACP ? StandinCodePage : CodePage;
    // With -1 the terminator is converted and counted: "ab" gives 3 units. With a count of 2 it
    // gives 2 units and no terminator.
    size_t length = cbMultiByte < 0 ? strlen(lpMultiByteStr) + 1 : (size_t)cbMultiByte;

    std::u16string units = ToWideIn(cp, lpMultiByteStr, length);
    // A size query: the buffer is not touched and may be NULL.
    if (cchWideChar == 0)
        return (int)units.size();
    if (units.size() > (size_t)cchWideChar) {
        // The whole buffer is poisoned, so a caller cannot use a partly converted text.
        StandinPoison(lpWideCharStr, (size_t)cchWideChar * sizeof(WCHAR));
        StandinSetError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(lpWideCharStr, units.data(), units.size() * sizeof(WCHAR));
    return (int)units.size();
}

// bytes may hold more than one byte, or none, which drops the character. If a character is given
// twice, the first entry counts until the next reset.
void StandinSetBestFit(WCHAR character, LPCSTR bytes)
{
    bestFit.push_back({ character, bytes });
}

void StandinResetText(void)
{
    bestFit.clear();
}

std::u16string StandinToWide(const std::string &ansi)
{
    return ToWideIn(StandinCodePage, ansi.data(), ansi.size());
}

std::string StandinToAnsi(const std::u16string &wide, BOOL useBestFit, BOOL *usedDefault)
{
    std::string bytes;
    BOOL defaulted = FALSE;
    for (WCHAR w : wide) {
        char out[2];
        int n = ExactForm(StandinCodePage, w, out);
        if (n > 0) {
            bytes.append(out, (size_t)n);
            continue;
        }
        BOOL fitted = FALSE;
        for (const auto &fit : bestFit) {
            if (useBestFit && !fitted && fit.first == w) {
                bytes += fit.second;
                fitted = TRUE;
            }
        }
        if (!fitted) {
            bytes += '?';
            defaulted = TRUE;
        }
    }
    if (usedDefault != NULL)
        *usedDefault = defaulted;
    return bytes;
}

std::string StandinUtf8(LPCWSTR wide)
{
    return wide != NULL ? Utf8Of(wide) : "";
}

int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr,
                        int cchWideChar, LPSTR lpMultiByteStr, int cbMultiByte,
                        LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar)
{
    StandinCall asked = StandinCallNamed("WideCharToMultiByte");
    asked.CodePage = CodePage;
    asked.dwFlags = dwFlags;
    std::u16string wide;
    if (lpWideCharStr != NULL) {
        // The terminator is added for a negative count so that it is converted and counted; the
        // recorded text leaves it out.
        wide = cchWideChar < 0 ? std::u16string(lpWideCharStr) + u'\0'
                               : std::u16string(lpWideCharStr, (size_t)cchWideChar);
        asked.lpWideCharStr = Utf8Of(cchWideChar < 0 ? std::u16string(lpWideCharStr) : wide);
    }
    asked.cchWideChar = cchWideChar;
    asked.cbMultiByte = cbMultiByte;
    asked.lpDefaultChar = lpDefaultChar;
    asked.lpUsedDefaultChar = lpUsedDefaultChar;
    DWORD error;
    size_t room = cbMultiByte > 0 ? (size_t)cbMultiByte : 0;
    // A fault poisons the used-default flag as well as the text, when the caller passed one.
    if (StandinStartCall(asked, ERROR_INVALID_PARAMETER, &error,
                         { { lpMultiByteStr, room },
                           { lpUsedDefaultChar, lpUsedDefaultChar ? sizeof(BOOL) : 0 } })) {
        StandinSetError(error);
        return 0;
    }
    // Takes just CP_ACP or the current code page, while MultiByteToWideChar converts from the page
    // it is given.
    if (lpWideCharStr == NULL || cbMultiByte < 0 ||
        (CodePage != CP_ACP && CodePage != StandinCodePage)) {
        StandinSetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    BOOL defaulted = FALSE;
    // With WC_NO_BEST_FIT_CHARS a character that has only a best fit becomes '?' and sets the
    // flag, which is how a caller learns that a name would change.
    std::string bytes = StandinToAnsi(wide, (dwFlags & WC_NO_BEST_FIT_CHARS) == 0, &defaulted);
    // Written before the size checks, so a size query and a buffer that is too small report it
    // too.
    if (lpUsedDefaultChar != NULL)
        *lpUsedDefaultChar = defaulted;
    if (cbMultiByte == 0)
        return (int)bytes.size();
    // The size is in bytes, not characters: U+3042 needs two in 932.
    if (bytes.size() > (size_t)cbMultiByte) {
        StandinPoison(lpMultiByteStr, room);
        StandinSetError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(lpMultiByteStr, bytes.data(), bytes.size());
    return (int)bytes.size();
}

std::vector<std::string> StandinSplitPath(LPCSTR path, BOOL slashToo)
{
    std::vector<std::string> parts;
    std::string part;
    for (const char *p = path; *p != '\0';) {
        // The second byte of a pair may be 0x5C, as in 0x83 0x5C, and must not split the name. The
        // test of p[1] keeps a lead byte at the end from carrying p past the terminator.
        if (StandinIsLeadByte((BYTE)*p) && p[1] != '\0') {
            part.append(p, 2);
            p += 2;
            continue;
        }
        if (*p == '\\' || (slashToo && *p == '/')) {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part.push_back(*p);
        }
        p++;
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

// Ignores case for a to z alone; other letters must match byte for byte.
BOOL StandinNamesEqual(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return FALSE;
    for (size_t i = 0; i < a.size(); i++) {
        BYTE x = (BYTE)a[i];
        BYTE y = (BYTE)b[i];
        // The second byte of a pair can lie in the range of a to z without being a letter: 0x83
        // 0x61 and 0x83 0x41 are different characters, so pairs are compared unfolded.
        if (StandinIsLeadByte(x) && i + 1 < a.size()) {
            if (x != y || a[i + 1] != b[i + 1])
                return FALSE;
            i++;
            continue;
        }
        if (x >= 'a' && x <= 'z')
            x = (BYTE)(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = (BYTE)(y - 'a' + 'A');
        if (x != y)
            return FALSE;
    }
    return TRUE;
}

// Both pointers must be valid and the buffer large enough, as for strcpy. The result of
// StandinStartCall is ignored because the table lets no fault hit this call.
LPSTR lstrcpyA(LPSTR lpString1, LPCSTR lpString2)
{
    StandinCall asked = StandinCallNamed("lstrcpyA");
    StandinStartCall(asked, 0, NULL);
    return strcpy(lpString1, lpString2);
}

LPSTR lstrcatA(LPSTR lpString1, LPCSTR lpString2)
{
    StandinCall asked = StandinCallNamed("lstrcatA");
    StandinStartCall(asked, 0, NULL);
    return strcat(lpString1, lpString2);
}

int lstrlenA(LPCSTR lpString)
{
    StandinCall asked = StandinCallNamed("lstrlenA");
    StandinStartCall(asked, 0, NULL);
    // Counts bytes, so a two-byte character counts as 2. NULL gives 0, as in Windows.
    return lpString == NULL ? 0 : (int)strlen(lpString);
}
