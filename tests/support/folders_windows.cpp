// Test helpers that need what only Windows itself has (folder enumeration).
#include "tests/support/machine.h"

void DeleteFolderTree(LPCSTR folder)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(JoinForTest(folder, "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..")
                continue;
            std::string path = JoinForTest(folder, name);
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                DeleteFolderTree(path.c_str());
            else
                DeleteFileA(path.c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(folder);
}
