// Bytes as text a test prints; it needs nothing of Windows, so that the
// fuzzer links it too.
#include "tests/support/printable.h"

#include <stdio.h>

std::string Printable(const std::string &bytes)
{
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += (char)c;
        } else {
            char hex[8];
            snprintf(hex, sizeof(hex), "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}
