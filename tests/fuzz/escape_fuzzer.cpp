// libFuzzer target for EscapeScriptPath. The first byte picks the ANSI code
// page (even: 932, odd: 1252); the rest, up to 259 bytes, is the path.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/integration_table.h"
#include "tests/fuzz/fuzz_windows.h"
#include "tests/support/printable.h"

namespace {

void Fail(const char *what, const char *path, const char *escaped)
{
    // fputs: the stand-in's header, which the core is compiled against,
    // takes fprintf for its own files.
    std::string message = std::string("EscapeScriptPath: ") + what + "\n  in:  " + Printable(path) +
                          "\n  out: " + Printable(escaped) + "\n";
    fputs(message.c_str(), stderr);
    abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    UINT codePage = (data[0] & 1) ? 1252 : 932;
    FuzzCodePage = codePage;

    char path[MAX_PATH];
    size_t length = 0;
    while (length + 1 < size && length < MAX_PATH - 1 && data[length + 1] != 0) {
        path[length] = (char)data[length + 1];
        length++;
    }
    path[length] = '\0';

    // One byte more than the buffer, to see a write past its end.
    char escaped[ESCAPED_PATH_SIZE + 1];
    escaped[ESCAPED_PATH_SIZE] = 'G';
    if (EscapeScriptPath(path, escaped, ESCAPED_PATH_SIZE) != 1)
        Fail("a path of up to 259 bytes was refused", path, "");
    if (escaped[ESCAPED_PATH_SIZE] != 'G' || strlen(escaped) >= ESCAPED_PATH_SIZE)
        Fail("output past 520 bytes", path, escaped);

    // Character by character: a double-byte character is copied whole (its
    // trail 0x5C stays single), a backslash is doubled, any other byte kept.
    const char *out = escaped;
    for (const char *p = path; *p != '\0';) {
        if (FuzzIsLeadByte(codePage, (unsigned char)*p) && p[1] != '\0') {
            if (out[0] != p[0] || out[1] != p[1])
                Fail("a double-byte character changed", path, escaped);
            p += 2;
            out += 2;
        } else if (*p == '\\') {
            if (out[0] != '\\' || out[1] != '\\')
                Fail("a backslash not doubled", path, escaped);
            p++;
            out += 2;
        } else {
            if (out[0] != p[0])
                Fail("a byte changed", path, escaped);
            p++;
            out++;
        }
    }
    if (*out != '\0')
        Fail("extra bytes at the end", path, escaped);

    // Read back as a JavaScript string literal, double-byte aware.
    char decoded[ESCAPED_PATH_SIZE];
    size_t n = 0;
    for (const char *q = escaped; *q != '\0';) {
        if (FuzzIsLeadByte(codePage, (unsigned char)*q) && q[1] != '\0') {
            decoded[n++] = *q++;
            decoded[n++] = *q++;
        } else if (*q == '\\') {
            if (q[1] != '\\')
                Fail("a lone backslash would start an escape", path, escaped);
            decoded[n++] = '\\';
            q += 2;
        } else {
            decoded[n++] = *q++;
        }
    }
    decoded[n] = '\0';
    if (strcmp(decoded, path) != 0)
        Fail("the literal does not read back as the path", path, escaped);
    return 0;
}
