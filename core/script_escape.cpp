// Escaping a path for a JavaScript string literal, double-byte aware. Kept
// apart from the table so that the fuzzer links it without the table's
// calls: it needs NextAnsiChar of path_join.cpp and, through it, only
// IsDBCSLeadByte.
#include "core/integration_table.h"
#include "core/path_join.h"

int EscapeScriptPath(LPCSTR path, LPSTR escaped, int escapedSize)
{
    int out = 0;
    for (LPCSTR p = path; *p != '\0';) {
        LPCSTR next = NextAnsiChar(p);
        // A 0x5C that ends a double-byte character (表, ソ) is not a
        // backslash and must stay single.
        BOOL backslash = (next == p + 1 && *p == '\\');
        int needed = backslash ? 2 : (int)(next - p);
        if (out + needed + 1 > escapedSize) {
            if (escapedSize > 0)
                escaped[0] = '\0';
            return 0;
        }
        if (backslash)
            escaped[out++] = '\\';
        while (p < next)
            escaped[out++] = *p++;
    }
    escaped[out] = '\0';
    return 1;
}
