// Bytes as text a test prints: the one form every failure message of the
// tests uses, whatever the console's code page.
#ifndef LQ_TESTS_PRINTABLE_H
#define LQ_TESTS_PRINTABLE_H

#include <string>

// Printable ASCII as is, a backslash and every other byte as \xNN.
std::string Printable(const std::string &bytes);

#endif
