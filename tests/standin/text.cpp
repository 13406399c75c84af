// Code pages of the stand-in: 1252 and 932, lead bytes, conversion to and
// from UTF-16, and the lstr* byte-string helpers.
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

BOOL IsLeadByteIn(UINT codePage, BYTE c)
{
    return codePage == 932 && ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC));
}

// Converts one character of code page 932 through the host's iconv.
WCHAR Cp932ToWide(const char *bytes, size_t count)
{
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
    if (done == (size_t)-1 || outLeft != 2)
        return u'\x30FB';  // what Windows gives for an undefined character
    return (WCHAR)((BYTE)out[0] | ((BYTE)out[1] << 8));
}

int WideToCp932(WCHAR w, char *out)
{
    iconv_t cd = iconv_open("CP932", "UTF-16LE");
    if (cd == (iconv_t)-1)
        return 0;
    char in[2] = { (char)(w & 0xFF), (char)(w >> 8) };
    char *inp = in;
    char *outp = out;
    size_t inLeft = 2;
    size_t outLeft = 2;
    size_t done = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    if (done == (size_t)-1)
        return 0;
    return (int)(2 - outLeft);
}

}  // namespace

UINT GetACP(void)
{
    return StandinCodePage;
}

BOOL IsDBCSLeadByte(BYTE c)
{
    return IsLeadByteIn(StandinCodePage, c);
}

int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr,
                        int cbMultiByte, LPWSTR lpWideCharStr, int cchWideChar)
{
    StandinCall asked = StandinCallNamed("MultiByteToWideChar");
    asked.CodePage = CodePage;
    asked.dwFlags = dwFlags;
    if (lpMultiByteStr != NULL) {
        asked.lpMultiByteStr = cbMultiByte < 0 ? std::string(lpMultiByteStr)
                                               : std::string(lpMultiByteStr, (size_t)cbMultiByte);
    }
    asked.cbMultiByte = cbMultiByte;
    asked.cchWideChar = cchWideChar;
    DWORD error;
    size_t wideBytes = cchWideChar > 0 ? (size_t)cchWideChar * sizeof(WCHAR) : 0;
    if (StandinStartCall(asked, ERROR_NO_UNICODE_TRANSLATION, &error,
                         { { lpWideCharStr, wideBytes } })) {
        SetLastError(error);
        return 0;
    }
    if (lpMultiByteStr == NULL || cchWideChar < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    UINT cp = CodePage == CP_ACP ? StandinCodePage : CodePage;
    size_t length = cbMultiByte < 0 ? strlen(lpMultiByteStr) + 1 : (size_t)cbMultiByte;

    std::vector<WCHAR> units;
    for (size_t i = 0; i < length;) {
        BYTE c = (BYTE)lpMultiByteStr[i];
        if (IsLeadByteIn(cp, c) && i + 1 < length) {
            units.push_back(Cp932ToWide(lpMultiByteStr + i, 2));
            i += 2;
        } else if (cp == 932 && c >= 0x80) {
            units.push_back(Cp932ToWide(lpMultiByteStr + i, 1));
            i++;
        } else if (cp != 932 && c >= 0x80 && c <= 0x9F) {
            units.push_back(Cp1252High[c - 0x80]);
            i++;
        } else {
            units.push_back((WCHAR)c);
            i++;
        }
    }
    if (cchWideChar == 0)
        return (int)units.size();
    if (units.size() > (size_t)cchWideChar) {
        StandinPoison(lpWideCharStr, (size_t)cchWideChar * sizeof(WCHAR));
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(lpWideCharStr, units.data(), units.size() * sizeof(WCHAR));
    return (int)units.size();
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideSize,
                        LPSTR mb, int mbSize, LPCSTR defaultChar,
                        BOOL *usedDefault)
{
    (void)flags;
    (void)defaultChar;
    if (wide == NULL || mbSize < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    UINT cp = codePage == CP_ACP ? StandinCodePage : codePage;
    size_t length = 0;
    if (wideSize < 0) {
        while (wide[length] != 0)
            length++;
        length++;
    } else {
        length = (size_t)wideSize;
    }

    std::string bytes;
    BOOL defaulted = FALSE;
    for (size_t i = 0; i < length; i++) {
        WCHAR w = wide[i];
        if (w < 0x80) {
            bytes.push_back((char)w);
            continue;
        }
        char out[2];
        int n = 0;
        if (cp == 932) {
            n = WideToCp932(w, out);
        } else if (w <= 0xFF && (w < 0x80 || w > 0x9F)) {
            out[0] = (char)w;
            n = 1;
        } else {
            for (int k = 0; k < 32; k++) {
                if (Cp1252High[k] == w) {
                    out[0] = (char)(0x80 + k);
                    n = 1;
                }
            }
        }
        if (n == 0) {
            out[0] = '?';
            n = 1;
            defaulted = TRUE;
        }
        bytes.append(out, (size_t)n);
    }
    if (usedDefault != NULL)
        *usedDefault = defaulted;
    if (mbSize == 0)
        return (int)bytes.size();
    if (bytes.size() > (size_t)mbSize) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(mb, bytes.data(), bytes.size());
    return (int)bytes.size();
}

std::vector<std::string> StandinSplitPath(LPCSTR path, BOOL slashToo)
{
    std::vector<std::string> parts;
    std::string part;
    for (const char *p = path; *p != '\0';) {
        if (IsDBCSLeadByte((BYTE)*p) && p[1] != '\0') {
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

BOOL StandinNamesEqual(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return FALSE;
    for (size_t i = 0; i < a.size(); i++) {
        BYTE x = (BYTE)a[i];
        BYTE y = (BYTE)b[i];
        if (IsDBCSLeadByte(x) && i + 1 < a.size()) {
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

LPSTR lstrcpyA(LPSTR dest, LPCSTR src)
{
    return strcpy(dest, src);
}

LPSTR lstrcatA(LPSTR dest, LPCSTR src)
{
    return strcat(dest, src);
}

int lstrlenA(LPCSTR s)
{
    return s == NULL ? 0 : (int)strlen(s);
}
