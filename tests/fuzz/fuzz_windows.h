// The fuzzer's own Windows, in place of the stand-in: the Windows API as
// the core is compiled against it (tests/standin/standin.h, declarations
// only), and the code page the fuzzer sets for each input.
#ifndef LQ_TESTS_FUZZ_FUZZ_WINDOWS_H
#define LQ_TESTS_FUZZ_FUZZ_WINDOWS_H

#include "platform/win32.h"

// The ANSI code page IsDBCSLeadByte answers for: 932 or 1252.
extern UINT FuzzCodePage;
// The lead bytes of code page 932, written out here apart from the code
// under test; code page 1252 has none.
BOOL FuzzIsLeadByte(UINT codePage, BYTE c);

#endif
