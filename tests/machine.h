// Test helpers over the Windows API: small fixtures in the registry and the
// file system, and readers that give back exact bytes.
#ifndef LQ_TESTS_MACHINE_H
#define LQ_TESTS_MACHINE_H

#include <string>

#include "platform/win32.h"

// Printable form of a byte string: ASCII as is, other bytes as \xNN.
std::string Printable(const std::string &bytes);

// Files, through the C runtime in binary mode.
void WriteFileBytes(LPCSTR path, const std::string &bytes);
// The file's bytes; *exists (may be NULL) tells whether it could be read.
std::string ReadFileBytes(LPCSTR path, BOOL *exists = NULL);
// Makes every missing folder of path.
void MakeFolders(LPCSTR path);
std::string JoinForTest(const std::string &folder, const std::string &name);

// Registry, under HKEY_CURRENT_USER.
struct RegRead {
    BOOL exists;
    DWORD type;
    std::string data;
};
RegRead ReadRegValue(LPCSTR keyPath, LPCSTR valueName);
void WriteRegValue(LPCSTR keyPath, LPCSTR valueName, DWORD type,
                   const std::string &data);
BOOL RegKeyExists(LPCSTR keyPath);
int RegValueCount(LPCSTR keyPath);
void MakeRegKey(LPCSTR keyPath);

// A shell link read back through the ShellLink object.
struct LinkRead {
    BOOL loaded;
    std::string target;
    std::string description;
    std::string arguments;
    std::string workingDirectory;
};
LinkRead ReadShellLink(LPCSTR linkPath);

#endif
