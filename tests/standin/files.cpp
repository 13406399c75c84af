// Stand-in paths and files: Windows paths mapped onto the temporary folder,
// the path helpers, the shell folders and the C runtime's file output.
#include <dirent.h>
#include <errno.h>
#include <stdarg.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "tests/standin/internal.h"

#undef fopen
#undef fprintf
#undef fclose

namespace {

struct ShortName {
    std::string hostParent;
    std::string longName;
    std::string shortName;  // "": none, as on a volume without 8.3 names
};

std::vector<ShortName> shortNames;

// A folder whose UTF-16 name the code page lacks: on the host it is named
// hostName, which holds characters Windows refuses in a name, so that no
// ANSI name reaches it but its 8.3 alias.
struct WideName {
    std::string hostParent;
    std::string hostName;
    std::u16string name;
};
std::vector<WideName> wideNames;
std::set<std::string> readOnly;  // host paths
// The streams StandinFopen gave out and that are still open. For a text file this is the wrapper,
// not the host stream inside it.
std::set<FILE *> openFiles;

BOOL HostExists(const std::string &hostPath, BOOL *isDirectory)
{
    // On failure *isDirectory is left as it was, so callers that read it afterwards set it to
    // FALSE first.
    struct stat st;
    if (stat(hostPath.c_str(), &st) != 0)
        return FALSE;
    if (isDirectory != NULL)
        *isDirectory = S_ISDIR(st.st_mode);
    return TRUE;
}

// What Windows says of a path that isn't there: the file is missing, or a
// folder on the way to it is.
DWORD MissingError(const std::string &hostPath)
{
    BOOL isDirectory = FALSE;
    // For "C:\a\b.txt", the parent is the host's C/a. If that folder exists the file is what is
    // missing (ERROR_FILE_NOT_FOUND); otherwise the way to it is (ERROR_PATH_NOT_FOUND).
    std::string parent = hostPath.substr(0, hostPath.rfind('/'));
    return HostExists(parent, &isDirectory) && isDirectory ? ERROR_FILE_NOT_FOUND
                                                           : ERROR_PATH_NOT_FOUND;
}

void GiveEveryEntryItsAlias(const std::string &hostDir);

// The entry of hostDir that the Windows name stands for: itself, the same
// name in another case, or the long name behind an 8.3 alias.
std::string ResolveName(const std::string &hostDir, const std::string &name)
{
    if (HostExists(hostDir + "/" + name, NULL))
        return name;
    // Windows makes an alias with the entry: the stand-in makes them once
    // a name is looked for that only an alias could be.
    GiveEveryEntryItsAlias(hostDir);
    for (const ShortName &alias : shortNames) {
        if (alias.hostParent == hostDir && !alias.shortName.empty() &&
            StandinNamesEqual(alias.shortName, name))
            return alias.longName;
    }
    std::string match = name;
    if (DIR *dir = opendir(hostDir.c_str())) {
        while (struct dirent *entry = readdir(dir)) {
            if (StandinNamesEqual(entry->d_name, name)) {
                match = entry->d_name;
                break;
            }
        }
        closedir(dir);
    }
    return match;
}

// The characters an 8.3 name may hold besides letters and digits.
const char ShortNameMarks[] = "!#$%&'()-@^_`{}~";

BOOL IsShortNameChar(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           (c < 0x80 && c != 0 && strchr(ShortNameMarks, (char)c) != NULL);
}

// A name that is an 8.3 name already (one to eight characters, then a dot
// and one to three, of ASCII letters, digits and the marks above; case is
// not looked at) gets no alias: Windows names it by itself.
BOOL IsOwnShortName(const std::u16string &name)
{
    size_t dot = name.find(u'.');
    std::u16string base = name.substr(0, dot);
    std::u16string ext = dot == std::u16string::npos ? u"" : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3 ||
        (dot != std::u16string::npos && ext.empty()))
        return FALSE;
    for (char16_t c : base + ext) {
        if (!IsShortNameChar(c))
            return FALSE;
    }
    return TRUE;
}

// The UTF-16 name of the entry hostName of hostDir.
std::u16string LongNameOf(const std::string &hostDir, const std::string &hostName)
{
    for (const WideName &entry : wideNames) {
        if (entry.hostParent == hostDir && entry.hostName == hostName)
            return entry.name;
    }
    return StandinToWide(hostName);
}

// An alias made as Windows makes one: spaces and every dot but the last
// dropped, letters in capitals, a character an 8.3 name cannot hold as
// "_", the first six (fewer for a longer number) of the base, "~" and the
// first number no entry of the folder uses, and three of the extension.
std::string MakeAlias(const std::string &hostDir, const std::u16string &name)
{
    size_t lastDot = name.rfind(u'.');
    if (lastDot == 0)
        lastDot = std::u16string::npos;
    std::string base, ext;
    for (size_t i = 0; i < name.size(); i++) {
        char16_t c = name[i];
        if (c == u' ' || c == u'.')
            continue;
        char made = IsShortNameChar(c) ? (char)(c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c) : '_';
        if (lastDot != std::u16string::npos && i > lastDot)
            ext += made;
        else
            base += made;
    }
    if (ext.size() > 3)
        ext.resize(3);
    for (int number = 1;; number++) {
        std::string tail = "~" + std::to_string(number);
        std::string alias = base.substr(0, 8 - tail.size()) + tail + (ext.empty() ? "" : "." + ext);
        BOOL taken = HostExists(hostDir + "/" + alias, NULL);
        for (const ShortName &other : shortNames)
            taken = taken || (other.hostParent == hostDir && StandinNamesEqual(other.shortName, alias));
        if (!taken)
            return alias;
    }
}

// The alias of the entry hostName of hostDir, made now if it has none yet;
// "" where it has none (its own 8.3 name, or no 8.3 names where a test
// said so).
std::string AliasOf(const std::string &hostDir, const std::string &hostName)
{
    for (const ShortName &alias : shortNames) {
        if (alias.hostParent == hostDir && alias.longName == hostName)
            return alias.shortName;
    }
    std::u16string name = LongNameOf(hostDir, hostName);
    if (name == u"." || name == u".." || IsOwnShortName(name))
        return "";
    std::string made = MakeAlias(hostDir, name);
    shortNames.push_back(ShortName{ hostDir, hostName, made });
    return made;
}

// Every entry of hostDir with the alias it has or is made now, in the
// order of their names.
void GiveEveryEntryItsAlias(const std::string &hostDir)
{
    std::vector<std::string> entries;
    if (DIR *dir = opendir(hostDir.c_str())) {
        while (struct dirent *entry = readdir(dir))
            entries.push_back(entry->d_name);
        closedir(dir);
    }
    std::sort(entries.begin(), entries.end());
    for (const std::string &entry : entries)
        AliasOf(hostDir, entry);
}

BOOL IsDrivePath(LPCSTR path)
{
    // The tests run left to right, so an empty or one-letter string stops at its terminator and
    // nothing beyond it is read. "C:" counts as a drive path, "C:name" does not.
    return ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
           path[1] == ':' && (path[2] == '\\' || path[2] == '/' || path[2] == '\0');
}

// Windows' path rules drop the spaces and dots that end the last name of a
// path, unless a backslash follows it ("sp " is reached only as "sp \").
template <typename Text> void DropFinalSpacesAndDots(std::vector<Text> *parts)
{
    if (parts->empty())
        return;
    Text &last = parts->back();
    bool dots = true;
    for (auto c : last)
        dots = dots && c == '.';
    if (dots)
        return;  // "." and ".." are resolved, not trimmed
    // "notes. ." becomes "notes".
    while (!last.empty() && (last.back() == ' ' || last.back() == '.'))
        last.pop_back();
    // A name made of spaces alone leaves nothing, so the path then stands for the folder before
    // it.
    if (last.empty())
        parts->pop_back();
}

BOOL EndsInSeparator(const std::string &s);

// Like StandinMapPath, also giving the resolved components.
BOOL MapPath(LPCSTR path, std::string *hostPath, std::vector<std::string> *resolved)
{
    // *hostPath is left untouched here; FindExisting relies on that to tell an unusable path from
    // a missing file.
    if (path == NULL || *path == '\0')
        return FALSE;
    std::string full = path;
    if (!IsDrivePath(path)) {
        // A path that starts at the root takes the drive of the current directory: with C:\Tools
        // current, "\x" becomes "C:\x". The current directory must therefore start with a drive.
        if (path[0] == '\\' || path[0] == '/')
            full = StandinCurrentDirectory.substr(0, 2) + path;
        else
            full = StandinCurrentDirectory + "\\" + path;
    }
    char drive = full[0];
    // "c:" and "C:" have to reach the same host folder, and host names are case-sensitive.
    if (drive >= 'a' && drive <= 'z')
        drive = (char)(drive - 'a' + 'A');

    std::string host = StandinRoot() + "/" + drive;
    // The drive's folder is made on first use and the result ignored, since on later calls it
    // already exists. So each drive letter counts as present.
    mkdir(host.c_str(), 0755);
    std::vector<std::string> parts = StandinSplitPath(full.c_str() + 2, TRUE);
    // EndsInSeparator knows only the backslash, so the forward slash is tested apart.
    if (!EndsInSeparator(full) && full.back() != '/')
        DropFinalSpacesAndDots(&parts);
    std::vector<std::string> names;
    // hosts[i] is the host folder that contains names[i], so the two lists grow and shrink
    // together and ".." can step back without cutting the string.
    std::vector<std::string> hosts;
    for (const std::string &part : parts) {
        if (part == ".")
            continue;
        if (part == "..") {
            // At the root there is nothing to go back to, so ".." is ignored there. Elsewhere, in
            // "C:\a\..\b", a is pushed, ".." restores the drive's folder, and b is then looked up
            // in it; a need not exist.
            if (!names.empty()) {
                names.pop_back();
                host = hosts.back();
                hosts.pop_back();
            }
            continue;
        }
        // Looked up in the folder resolved so far, so an alias or another case in an early name
        // still leads the later ones to the right place.
        std::string name = ResolveName(host, part);
        hosts.push_back(host);
        names.push_back(name);
        host += "/" + name;
    }
    *hostPath = host;
    if (resolved != NULL)
        *resolved = names;
    return TRUE;
}

// Copies text into a caller's buffer of size bytes the way the Get...A
// calls do: the length on success, the size needed (with the terminator)
// when the buffer is short.
DWORD CopyOut(const std::string &text, LPSTR buffer, DWORD size)
{
    // The two results can't be confused: a 10-character text needs size 11, so size 10 returns 11
    // (more than size), and size 11 returns 10 (less than size).
    if (text.size() + 1 > size) {
        StandinPoison(buffer, size);
        return (DWORD)text.size() + 1;
    }
    memcpy(buffer, text.c_str(), text.size() + 1);
    return (DWORD)text.size();
}

// The last character of s is a backslash that is not a trail byte.
BOOL EndsInSeparator(const std::string &s)
{
    // Walks forward from the start because a byte's role can't be told from the end: in some code
    // pages a trail byte has the value of a backslash. For such a pair at the end, last stays on
    // the lead byte, isn't the final index, and the answer is FALSE. An empty string gives FALSE
    // too.
    size_t last = std::string::npos;
    for (size_t i = 0; i < s.size(); i++) {
        last = i;
        // A lead byte with nothing after it is taken as a character of its own.
        if (StandinIsLeadByte((BYTE)s[i]) && i + 1 < s.size())
            i++;
    }
    return last != std::string::npos && last == s.size() - 1 && s[last] == '\\';
}

// Windows refuses these characters in a name; a colon only after the drive.
BOOL HasInvalidName(LPCSTR path)
{
    // NULL is not called invalid here; the mapping that follows refuses it.
    if (path == NULL)
        return FALSE;
    // Steps over the drive's colon, the one colon that is allowed.
    LPCSTR start = IsDrivePath(path) ? path + 2 : path;
    for (LPCSTR p = start; *p != '\0'; p++) {
        // A trail byte can have the value of a refused character such as '|', so both bytes of a
        // pair are passed over.
        if (StandinIsLeadByte((BYTE)*p) && p[1] != '\0') {
            p++;
            continue;
        }
        if (strchr("<>\"|?*:", *p) != NULL)
            return TRUE;
    }
    return FALSE;
}

void RemoveTrailingBackslash(std::string *path)
{
    // Three characters are the root, "C:\", which must keep its backslash; without it the text
    // would name only the drive.
    while (path->size() > 3 && EndsInSeparator(*path))
        path->pop_back();
}

}  // namespace

// Adds the folders and files below hostDir, named by their Windows path.
static void SnapshotFolder(const std::string &hostDir, const std::string &windowsDir,
                    StandinMachineState *state)
{
    DIR *dir = opendir(hostDir.c_str());
    if (dir == NULL)
        return;
    while (struct dirent *entry = readdir(dir)) {
        std::string name = entry->d_name;
        // Following these two would walk the same folder, or the one above it, without end.
        if (name == "." || name == "..")
            continue;
        std::string host = hostDir + "/" + name;
        std::string windows = windowsDir + "\\" + name;
        BOOL isDirectory = FALSE;
        if (!HostExists(host, &isDirectory))
            continue;
        // A folder gets an entry of its own with an empty value, so that an empty folder also
        // shows up when two snapshots are compared.
        if (isDirectory) {
            (*state)["folder " + windows] = "";
            SnapshotFolder(host, windows, state);
            continue;
        }
        std::string bytes;
        if (FILE *file = fopen(host.c_str(), "rb")) {
            char buffer[4096];
            size_t n;
            while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0)
                bytes.append(buffer, n);
            fclose(file);
        }
        (*state)["file " + windows] = bytes;
    }
    closedir(dir);
}

void StandinResetFiles(void)
{
    shortNames.clear();
    wideNames.clear();
    readOnly.clear();
    // Closes what the program left open. The plain fclose is used because StandinFclose would
    // erase from the set while this loop walks it. Closing a wrapper also closes its host stream,
    // through TextClose.
    for (FILE *file : openFiles)
        fclose(file);
    openFiles.clear();
}

BOOL StandinMapPath(LPCSTR path, std::string *hostPath)
{
    return MapPath(path, hostPath, NULL);
}

BOOL StandinIsReadOnly(const std::string &hostPath)
{
    return readOnly.count(hostPath) != 0;
}

// Gives what path names the alias ("" for none) in place of any it had.
static void ReplaceAlias(LPCSTR path, const std::string &alias)
{
    std::string host;
    if (!StandinMapPath(path, &host))
        return;
    size_t slash = host.rfind('/');
    for (size_t i = 0; i < shortNames.size();) {
        if (shortNames[i].hostParent == host.substr(0, slash) &&
            shortNames[i].longName == host.substr(slash + 1))
            shortNames.erase(shortNames.begin() + (long)i);
        else
            i++;
    }
    shortNames.push_back(ShortName{ host.substr(0, slash), host.substr(slash + 1), alias });
}

void StandinSetShortName(LPCSTR longPath, LPCSTR shortName)
{
    ReplaceAlias(longPath, shortName);
}

namespace {

BOOL WideNamesEqual(const std::u16string &a, const std::u16string &b)
{
    if (a.size() != b.size())
        return FALSE;
    for (size_t i = 0; i < a.size(); i++) {
        // Only a to z are folded; any other letter must match exactly.
        WCHAR x = a[i] >= u'a' && a[i] <= u'z' ? (WCHAR)(a[i] - u'a' + u'A') : a[i];
        WCHAR y = b[i] >= u'a' && b[i] <= u'z' ? (WCHAR)(b[i] - u'a' + u'A') : b[i];
        if (x != y)
            return FALSE;
    }
    return TRUE;
}

// The entry of hostDir that the UTF-16 name stands for: a folder of that
// UTF-16 name, else what its exact ANSI form names. "" when it has none.
std::string ResolveWideName(const std::string &hostDir, const std::u16string &name)
{
    // Searched first, since such a folder's host name is not derived by a conversion that
    // ResolveName could repeat.
    for (const WideName &entry : wideNames) {
        if (entry.hostParent == hostDir && WideNamesEqual(entry.name, name))
            return entry.hostName;
    }
    BOOL usedDefault = FALSE;
    std::string ansi = StandinToAnsi(name, FALSE, &usedDefault);
    // If a character had to be replaced, the ANSI text is not the same name and could match some
    // other entry by chance, so it is not looked up. The empty result makes the caller report the
    // file as not found.
    return usedDefault ? "" : ResolveName(hostDir, ansi);
}

// Copies text into a caller's buffer of size UTF-16 units, as the Get...W
// calls do (see CopyOut).
DWORD CopyOutWide(const std::u16string &text, LPWSTR buffer, DWORD size)
{
    // size counts UTF-16 units while StandinPoison and memcpy take bytes, hence the two
    // multiplications.
    if (text.size() + 1 > size) {
        StandinPoison(buffer, (size_t)size * sizeof(WCHAR));
        return (DWORD)text.size() + 1;
    }
    memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return (DWORD)text.size();
}

}  // namespace

void StandinMakeFolderW(LPCSTR parent, LPCWSTR name, LPCSTR shortName)
{
    std::string hostParent;
    if (!StandinMapPath(parent, &hostParent))
        return;
    BOOL usedDefault = FALSE;
    std::string ansi = StandinToAnsi(name, FALSE, &usedDefault);
    std::string hostName = ansi;
    if (usedDefault) {
        char unit[8];
        hostName = "<";
        for (const WCHAR *w = name; *w != 0; w++) {
            snprintf(unit, sizeof(unit), "%04x", (unsigned)*w);
            hostName += unit;
        }
        hostName += ">";
        wideNames.push_back(WideName{ hostParent, hostName, name });
    }
    mkdir((hostParent + "/" + hostName).c_str(), 0755);
    shortNames.push_back(ShortName{ hostParent, hostName, shortName != NULL ? shortName : "" });
}

void StandinStripShortName(LPCSTR path)
{
    ReplaceAlias(path, "");
}

DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize)
{
    StandinCall asked = StandinCallNamed("GetModuleFileNameW");
    asked.hModule = hModule;
    asked.nSize = nSize;
    DWORD error;
    if (StandinStartCall(asked, ERROR_MOD_NOT_FOUND, &error,
                         { { lpFilename, (size_t)nSize * sizeof(WCHAR) } })) {
        StandinSetError(error);
        return 0;
    }
    // The ANSI name decides whether there is a module name at all; the wide one replaces it only
    // when both are set.
    if (StandinModuleFileName.empty()) {
        StandinPoison(lpFilename, (size_t)nSize * sizeof(WCHAR));
        StandinSetError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    std::u16string name = StandinModuleFileNameW.empty() ? StandinToWide(StandinModuleFileName)
                                                         : StandinModuleFileNameW;
    // A cut name returns nSize, which a complete one can't: the longest that fits has nSize - 1
    // units. The caller can thus tell the two apart by the result alone.
    if (name.size() + 1 > nSize) {
        // With size 0, nSize - 1 would wrap round to a huge length.
        if (nSize > 0) {
            memcpy(lpFilename, name.c_str(), (nSize - 1) * sizeof(WCHAR));
            lpFilename[nSize - 1] = 0;
        }
        StandinSetError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    memcpy(lpFilename, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    StandinSetError(ERROR_SUCCESS);
    return (DWORD)name.size();
}

DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize)
{
    StandinCall asked = StandinCallNamed("GetModuleFileNameA");
    asked.hModule = hModule;
    asked.nSize = nSize;
    DWORD error;
    if (StandinStartCall(asked, ERROR_MOD_NOT_FOUND, &error, { { lpFilename, nSize } })) {
        StandinSetError(error);
        return 0;
    }
    if (StandinModuleFileName.empty()) {
        StandinPoison(lpFilename, nSize);
        StandinSetError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    const std::string &name = StandinModuleFileName;
    // For a buffer of 260, a name of 259 bytes fits with its terminator and returns 259. One of
    // 260 bytes is cut to 259 and a terminator, and returns 260.
    if (name.size() + 1 > nSize) {
        // Cut short and terminated, as Windows since Vista does.
        if (nSize > 0) {
            memcpy(lpFilename, name.c_str(), nSize - 1);
            lpFilename[nSize - 1] = '\0';
        }
        StandinSetError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    memcpy(lpFilename, name.c_str(), name.size() + 1);
    // Success resets the last error too, so an ERROR_INSUFFICIENT_BUFFER from an earlier call
    // isn't taken for this one's.
    StandinSetError(ERROR_SUCCESS);
    return (DWORD)name.size();
}

BOOL PathRemoveFileSpecA(LPSTR pszPath)
{
    StandinCall asked = StandinCallNamed("PathRemoveFileSpecA");
    asked.pszPath = StandinText(pszPath);
    if (StandinStartCall(asked, 0, NULL))
        return FALSE;
    if (pszPath == NULL)
        return FALSE;
    // The root ("X:\", "X:" or "\") stays; the last component goes.
    char *start = pszPath;
    // start is moved past the root, which puts the root's own backslash out of the search's reach:
    // "C:\a\b" is cut to "C:\a", and "C:\a" to "C:\".
    if (IsDrivePath(pszPath))
        start = pszPath + 2;
    if (*start == '\\')
        start++;
    char *lastSeparator = NULL;
    for (char *p = start; *p != '\0';) {
        // Both bytes of a pair are skipped, so a trail byte that equals a backslash isn't taken
        // for a separator.
        if (StandinIsLeadByte((BYTE)*p) && p[1] != '\0') {
            p += 2;
            continue;
        }
        if (*p == '\\')
            lastSeparator = p;
        p++;
    }
    // With no separator after the root, everything after it goes. When nothing stands there, as in
    // "C:\", the path is left alone and the answer is FALSE.
    char *cut = lastSeparator != NULL ? lastSeparator : start;
    if (*cut == '\0')
        return FALSE;
    *cut = '\0';
    return TRUE;
}

BOOL PathAppendA(LPSTR pszPath, LPCSTR pszMore)
{
    StandinCall asked = StandinCallNamed("PathAppendA");
    asked.pszPath = StandinText(pszPath);
    // The call has no size parameter; the buffer is taken to hold MAX_PATH bytes, as the API
    // requires.
    if (StandinStartCall(asked, 0, NULL, { { pszPath, MAX_PATH } }))
        return FALSE;
    if (pszPath == NULL || pszMore == NULL)
        return FALSE;
    // Leading backslashes are dropped, so that the addition always goes below pszPath and never
    // restarts at the root.
    while (*pszMore == '\\')
        pszMore++;
    std::string joined = pszPath;
    if (!joined.empty() && !EndsInSeparator(joined))
        joined += '\\';
    joined += pszMore;
    // MAX_PATH counts the terminator, so 259 characters are the most that fit. A longer result is
    // refused before the copy, which leaves the caller's path as it was.
    if (joined.size() >= MAX_PATH)
        return FALSE;
    memcpy(pszPath, joined.c_str(), joined.size() + 1);
    return TRUE;
}

BOOL PathFileExistsA(LPCSTR pszPath)
{
    StandinCall asked = StandinCallNamed("PathFileExistsA");
    asked.pszPath = StandinText(pszPath);
    DWORD error;
    if (StandinStartCall(asked, ERROR_ACCESS_DENIED, &error)) {
        StandinSetError(error);
        return FALSE;
    }
    std::string host;
    // The order matters: StandinMapPath refuses NULL and fills host, which HostExists then reads.
    return !HasInvalidName(pszPath) && StandinMapPath(pszPath, &host) && HostExists(host, NULL);
}

DWORD GetShortPathNameA(LPCSTR lpszLongPath, LPSTR lpszShortPath, DWORD cchBuffer)
{
    StandinCall asked = StandinCallNamed("GetShortPathNameA");
    asked.lpszLongPath = StandinText(lpszLongPath);
    asked.cchBuffer = cchBuffer;
    DWORD error;
    if (StandinStartCall(asked, ERROR_ACCESS_DENIED, &error,
                         { { lpszShortPath, cchBuffer } })) {
        StandinSetError(error);
        return 0;
    }
    std::string host;
    std::vector<std::string> names;
    if (!MapPath(lpszLongPath, &host, &names) || !HostExists(host, NULL)) {
        StandinPoison(lpszShortPath, cchBuffer);
        StandinSetError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    // Each component that has an alias is replaced by it; the others keep
    // the spelling the caller gave, "." and ".." resolved as for names.
    std::vector<std::string> given;
    std::vector<std::string> parts = StandinSplitPath(lpszLongPath + 2, TRUE);
    if (!EndsInSeparator(lpszLongPath))
        DropFinalSpacesAndDots(&parts);
    for (const std::string &part : parts) {
        if (part == "..") {
            if (!given.empty())
                given.pop_back();
        } else if (part != ".") {
            given.push_back(part);
        }
    }
    std::string result(lpszLongPath, 2);
    std::string hostDir = StandinRoot() + "/" + (char)(result[0] & ~0x20);
    for (size_t i = 0; i < names.size() && i < given.size(); i++) {
        std::string alias = AliasOf(hostDir, names[i]);
        std::string part = alias.empty() ? given[i] : alias;
        result += "\\" + part;
        hostDir += "/" + names[i];
    }
    if (names.empty() || EndsInSeparator(lpszLongPath))
        result += "\\";
    DWORD copied = CopyOut(result, lpszShortPath, cchBuffer);
    StandinSetError(copied > cchBuffer ? ERROR_INSUFFICIENT_BUFFER : ERROR_SUCCESS);
    return copied;
}

// GetShortPathNameW and GetLongPathNameW: lpszPath resolved name by name,
// each shown in its 8.3 form (shortForm) or its long one.
static DWORD WidePathForm(const StandinCall &asked, LPCWSTR lpszPath, LPWSTR lpszOut,
                          DWORD cchBuffer, BOOL shortForm)
{
    DWORD error;
    size_t room = (size_t)cchBuffer * sizeof(WCHAR);
    if (StandinStartCall(asked, ERROR_ACCESS_DENIED, &error, { { lpszOut, room } })) {
        StandinSetError(error);
        return 0;
    }
    std::u16string path = lpszPath != NULL ? lpszPath : u"";
    // Drive paths only, as the program's are.
    if (path.size() < 2 || path[1] != u':' || path[0] > 0x7F ||
        !IsDrivePath(StandinToAnsi(path.substr(0, 3), FALSE, NULL).c_str())) {
        StandinPoison(lpszOut, room);
        StandinSetError(ERROR_INVALID_NAME);
        return 0;
    }
    BOOL endsInSeparator = path.back() == u'\\' || path.back() == u'/';
    std::vector<std::u16string> parts;
    std::u16string part;
    for (size_t i = 2; i <= path.size(); i++) {
        if (i == path.size() || path[i] == u'\\' || path[i] == u'/') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += path[i];
        }
    }
    if (!endsInSeparator)
        DropFinalSpacesAndDots(&parts);
    std::vector<std::u16string> given;
    for (const std::u16string &name : parts) {
        if (name == u"..") {
            if (!given.empty())
                given.pop_back();
        } else if (name != u".") {
            given.push_back(name);
        }
    }
    std::u16string result = path.substr(0, 2);
    std::string hostDir = StandinRoot() + "/" + (char)(path[0] & ~0x20);
    for (const std::u16string &name : given) {
        std::string hostName = ResolveWideName(hostDir, name);
        if (hostName.empty() || !HostExists(hostDir + "/" + hostName, NULL)) {
            StandinPoison(lpszOut, room);
            StandinSetError(ERROR_FILE_NOT_FOUND);
            return 0;
        }
        std::u16string shown = name;
        if (shortForm) {
            std::string alias = AliasOf(hostDir, hostName);
            if (!alias.empty())
                shown = StandinToWide(alias);
        } else {
            shown = StandinToWide(hostName);
            for (const WideName &entry : wideNames) {
                if (entry.hostParent == hostDir && entry.hostName == hostName)
                    shown = entry.name;
            }
        }
        result += u"\\" + shown;
        hostDir += "/" + hostName;
    }
    if (given.empty() || endsInSeparator)
        result += u"\\";
    DWORD copied = CopyOutWide(result, lpszOut, cchBuffer);
    StandinSetError(copied > cchBuffer ? ERROR_INSUFFICIENT_BUFFER : ERROR_SUCCESS);
    return copied;
}

DWORD GetShortPathNameW(LPCWSTR lpszLongPath, LPWSTR lpszShortPath, DWORD cchBuffer)
{
    StandinCall asked = StandinCallNamed("GetShortPathNameW");
    asked.lpszLongPath = StandinUtf8(lpszLongPath);
    asked.cchBuffer = cchBuffer;
    return WidePathForm(asked, lpszLongPath, lpszShortPath, cchBuffer, TRUE);
}

DWORD GetLongPathNameW(LPCWSTR lpszShortPath, LPWSTR lpszLongPath, DWORD cchBuffer)
{
    StandinCall asked = StandinCallNamed("GetLongPathNameW");
    // The record's lpszLongPath field carries the path handed to the call, which here is the short
    // one.
    asked.lpszLongPath = StandinUtf8(lpszShortPath);
    asked.cchBuffer = cchBuffer;
    return WidePathForm(asked, lpszShortPath, lpszLongPath, cchBuffer, FALSE);
}

DWORD GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer)
{
    StandinCall asked = StandinCallNamed("GetCurrentDirectoryW");
    asked.nBufferLength = nBufferLength;
    DWORD error;
    if (StandinStartCall(asked, ERROR_ACCESS_DENIED, &error,
                         { { lpBuffer, (size_t)nBufferLength * sizeof(WCHAR) } })) {
        StandinSetError(error);
        return 0;
    }
    // A wide directory, when set, takes the place of the ANSI one, so that a test can use a folder
    // the code page can't spell.
    return CopyOutWide(StandinCurrentDirectoryW.empty() ? StandinToWide(StandinCurrentDirectory)
                                                        : StandinCurrentDirectoryW,
                       lpBuffer, nBufferLength);
}

DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer)
{
    StandinCall asked = StandinCallNamed("GetCurrentDirectoryA");
    asked.nBufferLength = nBufferLength;
    DWORD error;
    if (StandinStartCall(asked, ERROR_ACCESS_DENIED, &error, { { lpBuffer, nBufferLength } })) {
        StandinSetError(error);
        return 0;
    }
    // CopyOut also answers for a short buffer, with the size needed, terminator included.
    return CopyOut(StandinCurrentDirectory, lpBuffer, nBufferLength);
}

BOOL SetCurrentDirectoryA(LPCSTR lpPathName)
{
    StandinCall asked = StandinCallNamed("SetCurrentDirectoryA");
    asked.lpPathName = StandinText(lpPathName);
    DWORD error;
    if (StandinStartCall(asked, ERROR_ACCESS_DENIED, &error)) {
        StandinSetError(error);
        return FALSE;
    }
    std::string host;
    BOOL isDirectory = FALSE;
    if (!StandinMapPath(lpPathName, &host) || !HostExists(host, &isDirectory) || !isDirectory) {
        StandinSetError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // Kept in the caller's spelling. MapPath later takes the drive from its first two characters,
    // so a path that starts with a drive is expected.
    std::string current = lpPathName;
    // "D:" alone is stored as "D:\". For other folders the last backslash goes, since MapPath adds
    // its own before a relative name.
    if (current.size() == 2)
        current += '\\';
    RemoveTrailingBackslash(&current);
    StandinCurrentDirectory = current;
    // A wide directory set earlier would otherwise still be reported by GetCurrentDirectoryW after
    // the change.
    StandinCurrentDirectoryW.clear();
    return TRUE;
}

BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes)
{
    StandinCall asked = StandinCallNamed("CreateDirectoryA");
    asked.lpPathName = StandinText(lpPathName);
    asked.lpSecurityAttributes = lpSecurityAttributes;
    DWORD error;
    if (StandinStartCall(asked, ERROR_ACCESS_DENIED, &error)) {
        StandinSetError(error);
        return FALSE;
    }
    if (HasInvalidName(lpPathName)) {
        StandinSetError(ERROR_INVALID_NAME);
        return FALSE;
    }
    std::string host;
    if (!StandinMapPath(lpPathName, &host)) {
        StandinSetError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // One level only: a missing parent fails with ERROR_PATH_NOT_FOUND, and anything already there
    // under that name, file or folder, with ERROR_ALREADY_EXISTS.
    if (mkdir(host.c_str(), 0755) != 0) {
        StandinSetError(errno == EEXIST ? ERROR_ALREADY_EXISTS : ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

// How a call on what is at path goes on from its start (asked): the fault
// a test set, a name Windows refuses (when checkName), and the host path of
// what is there. FALSE, with the last error set, when the call ends here.
static BOOL FindExisting(const StandinCall &asked, LPCSTR path, BOOL checkName,
                         std::string *host, BOOL *isDirectory)
{
    DWORD error;
    if (StandinStartCall(asked, ERROR_ACCESS_DENIED, &error)) {
        StandinSetError(error);
        return FALSE;
    }
    if (checkName && HasInvalidName(path)) {
        StandinSetError(ERROR_INVALID_NAME);
        return FALSE;
    }
    if (!StandinMapPath(path, host) || !HostExists(*host, isDirectory)) {
        // host is still empty only when the path could not be mapped, so callers must pass in an
        // empty string.
        StandinSetError(host->empty() ? ERROR_PATH_NOT_FOUND : MissingError(*host));
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFileA(LPCSTR lpFileName)
{
    StandinCall asked = StandinCallNamed("DeleteFileA");
    asked.lpFileName = StandinText(lpFileName);
    std::string host;
    BOOL isDirectory = FALSE;
    if (!FindExisting(asked, lpFileName, TRUE, &host, &isDirectory))
        return FALSE;
    // The delete itself comes last, so a folder or a file marked read-only is refused before the
    // host is touched.
    if (isDirectory || StandinIsReadOnly(host) || unlink(host.c_str()) != 0) {
        StandinSetError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR lpPathName)
{
    StandinCall asked = StandinCallNamed("RemoveDirectoryA");
    asked.lpPathName = StandinText(lpPathName);
    std::string host;
    BOOL isDirectory = FALSE;
    if (!FindExisting(asked, lpPathName, FALSE, &host, &isDirectory))
        return FALSE;
    // Only an empty folder goes; a file is not a folder.
    if (!isDirectory) {
        StandinSetError(ERROR_DIRECTORY);
        return FALSE;
    }
    // Whatever the host's reason for refusing, it is reported as a folder that isn't empty.
    if (rmdir(host.c_str()) != 0) {
        StandinSetError(ERROR_DIR_NOT_EMPTY);
        return FALSE;
    }
    return TRUE;
}

DWORD GetFileAttributesA(LPCSTR lpFileName)
{
    StandinCall asked = StandinCallNamed("GetFileAttributesA");
    asked.lpFileName = StandinText(lpFileName);
    std::string host;
    BOOL isDirectory = FALSE;
    if (!FindExisting(asked, lpFileName, TRUE, &host, &isDirectory))
        return INVALID_FILE_ATTRIBUTES;
    DWORD attributes = isDirectory ? FILE_ATTRIBUTE_DIRECTORY : 0;
    if (StandinIsReadOnly(host))
        attributes |= FILE_ATTRIBUTE_READONLY;
    // FILE_ATTRIBUTE_NORMAL is valid only on its own, so it is returned just when no other
    // attribute applies.
    return attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
}

BOOL SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes)
{
    StandinCall asked = StandinCallNamed("SetFileAttributesA");
    asked.lpFileName = StandinText(lpFileName);
    DWORD error;
    if (StandinStartCall(asked, ERROR_ACCESS_DENIED, &error)) {
        StandinSetError(error);
        return FALSE;
    }
    std::string host;
    if (!StandinMapPath(lpFileName, &host) || !HostExists(host, NULL)) {
        StandinSetError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // Only the read-only bit is kept, and in the table rather than on the host file. DeleteFileA
    // and StandinFopen look it up there.
    if (dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        readOnly.insert(host);
    else
        readOnly.erase(host);
    return TRUE;
}

BOOL SHGetSpecialFolderPathA(HWND hwnd, LPSTR pszPath, int csidl, BOOL fCreate)
{
    (void)hwnd;  // reserved
    StandinCall asked = StandinCallNamed("SHGetSpecialFolderPathA");
    asked.csidl = csidl;
    asked.fCreate = fCreate;
    if (StandinStartCall(asked, E_FAIL, NULL, { { pszPath, MAX_PATH } }))
        return FALSE;
    // The application data folder is the only one known. fCreate is recorded, but no folder is
    // made here. A path of 260 or more characters has no room for its terminator and is refused.
    if (csidl != CSIDL_APPDATA || !StandinHaveAppData ||
        StandinAppDataFolder.size() >= MAX_PATH) {
        StandinPoison(pszPath, MAX_PATH);
        return FALSE;
    }
    memcpy(pszPath, StandinAppDataFolder.c_str(), StandinAppDataFolder.size() + 1);
    return TRUE;
}

BOOL SHGetSpecialFolderPathW(HWND hwnd, LPWSTR pszPath, int csidl, BOOL fCreate)
{
    (void)hwnd;  // reserved
    StandinCall asked = StandinCallNamed("SHGetSpecialFolderPathW");
    asked.csidl = csidl;
    asked.fCreate = fCreate;
    // In bytes, as the fault and poison helpers count, while the length test below counts UTF-16
    // units.
    size_t room = MAX_PATH * sizeof(WCHAR);
    if (StandinStartCall(asked, E_FAIL, NULL, { { pszPath, room } }))
        return FALSE;
    std::u16string folder = StandinAppDataFolderW.empty() ? StandinToWide(StandinAppDataFolder)
                                                          : StandinAppDataFolderW;
    if (csidl != CSIDL_APPDATA || !StandinHaveAppData || folder.size() >= MAX_PATH) {
        StandinPoison(pszPath, room);
        return FALSE;
    }
    memcpy(pszPath, folder.c_str(), (folder.size() + 1) * sizeof(WCHAR));
    return TRUE;
}

// --- The C runtime's file output -------------------------------------------

namespace {

// Text mode writes each "\n" as "\r\n", as the Windows C runtime does.
ssize_t TextWrite(void *cookie, const char *buffer, size_t size)
{
    FILE *host = (FILE *)cookie;
    // stdio calls this when it empties its buffer, which for a short text may be only at fclose. A
    // "WriteFile" fault can therefore surface there, after each fprintf has succeeded.
    StandinCall asked = StandinCallNamed("WriteFile");
    DWORD error;
    if (StandinStartCall(asked, ENOSPC, &error)) {
        // A disk that fills up part way: half the bytes land, then failure.
        fwrite(buffer, 1, size / 2, host);
        errno = (int)error;
        // A cookie stream's write function reports failure with 0, not with a negative number.
        return 0;
    }
    for (size_t i = 0; i < size; i++) {
        // "a\nb" reaches the disk as a, CR, LF, b. A line end that is already "\r\n" would get a
        // second CR.
        if (buffer[i] == '\n' && fputc('\r', host) == EOF)
            return 0;
        if (fputc(buffer[i], host) == EOF)
            return 0;
    }
    // Counts the bytes taken from stdio and not the added CRs; a larger number would not match
    // what stdio handed over.
    return (ssize_t)size;
}

int TextClose(void *cookie)
{
    // The wrapper owns the host stream, so closing the one closes the other, and a failed last
    // flush to the disk is passed on.
    return fclose((FILE *)cookie) == 0 ? 0 : -1;
}

BOOL IsWriteMode(const char *mode)
{
    // '+' counts as well, since "r+" also allows writing.
    return strchr(mode, 'w') != NULL || strchr(mode, 'a') != NULL ||
           strchr(mode, '+') != NULL;
}

}  // namespace

FILE *StandinFopen(const char *path, const char *mode)
{
    // Only drive paths belong to the simulated machine. Other paths go straight to the host, with
    // no call record and no fault.
    if (path == NULL || !IsDrivePath(path))
        return fopen(path, mode);
    StandinCall asked = StandinCallNamed("fopen");
    asked.filename = path;
    DWORD error;
    if (StandinStartCall(asked, EACCES, &error)) {
        errno = (int)error;
        return NULL;
    }
    std::string host;
    if (!StandinMapPath(path, &host)) {
        errno = ENOENT;
        return NULL;
    }
    // The mark is kept in a table the host knows nothing of, so it has to be tested before the
    // open, which for "w" would empty the file.
    if (IsWriteMode(mode) && StandinIsReadOnly(host)) {
        errno = EACCES;
        return NULL;
    }
    std::string hostMode;
    // "wt" and "w" both become "wb": the host stream takes bytes as they are, and the wrapper
    // below does the text conversion.
    for (const char *m = mode; *m != '\0'; m++) {
        if (*m != 't' && *m != 'b')
            hostMode += *m;
    }
    hostMode += 'b';
    FILE *file = fopen(host.c_str(), hostMode.c_str());
    if (file == NULL)
        return NULL;
    if (strchr(mode, 'b') == NULL && IsWriteMode(mode)) {
        // There are no read or seek functions, so a stream opened for writing as text can only be
        // written and closed.
        cookie_io_functions_t text = { NULL, TextWrite, NULL, TextClose };
        FILE *wrapped = fopencookie(file, hostMode.c_str(), text);
        if (wrapped == NULL) {
            // No wrapper took over the host stream, so it must be closed here or it would leak.
            fclose(file);
            return NULL;
        }
        file = wrapped;
    }
    // Stores what the caller gets, since StandinFprintf and StandinFclose look the stream up by
    // that pointer.
    openFiles.insert(file);
    return file;
}

int StandinFprintf(FILE *file, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int result;
    DWORD error;
    BOOL fail = FALSE;
    // Only streams opened through StandinFopen can be made to fail; output to others, such as
    // stderr, is passed on.
    if (openFiles.count(file) != 0) {
        StandinCall asked = StandinCallNamed("fprintf");
        fail = StandinStartCall(asked, ENOSPC, &error);
    }
    // error has a value only when the call was told to fail, so it is read in this branch alone.
    if (fail) {
        errno = (int)error;
        result = -1;
    } else {
        result = vfprintf(file, format, args);
    }
    va_end(args);
    return result;
}

int StandinFclose(FILE *file)
{
    // Removed before it is closed, so that StandinResetFiles can't close it a second time. A
    // stream that was not in the set goes straight to the host.
    if (openFiles.erase(file) == 0)
        return fclose(file);
    DWORD error;
    BOOL fail = StandinStartCall(StandinCallNamed("fclose"), EIO, &error);
    // Closed even when a failure was asked for: the buffered text is still written and the stream
    // freed, and only the answer changes.
    int result = fclose(file);
    if (fail) {
        errno = (int)error;
        return EOF;
    }
    return result;
}

void StandinSnapshotFiles(StandinMachineState *state)
{
    DIR *dir = opendir(StandinRoot().c_str());
    if (dir == NULL)
        return;
    while (struct dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        // The folders at the root are the drives, so "C" starts as "C:" and its files appear as
        // "file C:\...". A drive gets no entry of its own, so an empty one made by merely looking
        // up a path leaves the snapshot unchanged.
        SnapshotFolder(StandinRoot() + "/" + entry->d_name,
                       std::string(entry->d_name) + ":", state);
    }
    closedir(dir);
}
