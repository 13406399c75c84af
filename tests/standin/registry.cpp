// The stand-in registry: a flat list of keys below HKEY_CURRENT_USER, each
// a list of values, and handles that remember their key and access rights.
#include <string.h>

#include <memory>

#include "tests/standin/internal.h"

// Answers the Win32 registry calls from memory. Each Reg call first records what it was asked
// through StandinStartCall, which may order it to fail, and only then acts. ResolveKey turns a
// handle into a path and FindKey turns the path into a key, anew on every call, so a handle whose
// key was deleted is noticed. Value calls go through KeyForValues, which also checks access
// rights, and the A and W forms share SetValue and QueryValue. All state is file-wide and lasts
// until StandinResetRegistry. The last three functions look at that state without recording a
// call.
struct HKEY__ {
    std::vector<std::string> path;  // components below HKEY_CURRENT_USER
    // The rights asked for when the handle was opened. Later calls test these bits, not anything
    // stored with the key.
    REGSAM access;
    // Closing only clears this flag. The object stays allocated until reset, so its address can't
    // return as a new handle and a stale one is still recognised.
    BOOL open;
};

namespace {

struct RegValue {
    std::string name;  // "" is the default value
    DWORD type;
    std::vector<BYTE> data;
    // SetValue sets this only for REG_SZ and REG_EXPAND_SZ. DataAsRead relies on it to decide
    // whether the bytes need converting for a reader.
    BOOL wide;         // a string written in UTF-16 (RegSetValueExW)
};

struct RegKey {
    std::vector<std::string> path;
    // In the order the values were first set, which is the order RegEnumValueA's index follows.
    std::vector<RegValue> values;
};

// Each level of a path has an entry of its own, and the root has none. Pointers from FindKey point
// into this vector, so they last only until a key is added or erased.
std::vector<RegKey> keys;
// Held by pointer because callers keep the raw address as their HKEY: the objects must not move
// when the vector grows.
std::vector<std::unique_ptr<HKEY__>> handles;  // all freed at reset

// Paths match component by component under StandinNamesEqual, so {"Software", "App"} equals
// {"SOFTWARE", "app"}. Two empty paths, both the root, are equal.
BOOL SamePath(const std::vector<std::string> &a, const std::vector<std::string> &b)
{
    if (a.size() != b.size())
        return FALSE;
    for (size_t i = 0; i < a.size(); i++) {
        if (!StandinNamesEqual(a[i], b[i]))
            return FALSE;
    }
    return TRUE;
}

RegKey *FindKey(const std::vector<std::string> &path)
{
    // The root is a static outside the list, so it exists even after a reset and can't be created
    // or deleted.
    if (path.empty()) {
        static RegKey rootKey;
        return &rootKey;
    }
    for (RegKey &key : keys) {
        if (SamePath(key.path, path))
            return &key;
    }
    return NULL;
}

// Finds descendants at any depth. For {"A"}, both {"A", "B"} and {"A", "B", "C"} count, but {"AB"}
// doesn't, since whole components are compared.
BOOL HasSubkeys(const std::vector<std::string> &path)
{
    for (const RegKey &key : keys) {
        // The length test must come first: it keeps the prefix taken below inside key.path, and it
        // stops a key from counting as its own subkey.
        if (key.path.size() > path.size() &&
            SamePath(std::vector<std::string>(key.path.begin(),
                                              key.path.begin() + (long)path.size()),
                     path))
            return TRUE;
    }
    return FALSE;
}

// Resolves hKey (HKEY_CURRENT_USER or an open handle) and subKey to a path.
LONG ResolveKey(HKEY hKey, LPCSTR subKey, REGSAM *access,
                std::vector<std::string> *path)
{
    if (hKey == HKEY_CURRENT_USER) {
        path->clear();
        *access = KEY_ALL_ACCESS;
    } else {
        HKEY__ *handle = NULL;
        for (auto &h : handles) {
            // Only addresses are compared and hKey is never dereferenced, so a closed or made-up
            // handle ends in ERROR_INVALID_HANDLE rather than a bad read.
            if (h.get() == hKey && h->open)
                handle = h.get();
        }
        if (handle == NULL)
            return ERROR_INVALID_HANDLE;
        // A handle outlives the deletion of its key. As it holds a path and not a pointer, it
        // works again if a key is later created at the same path.
        if (FindKey(handle->path) == NULL)
            return ERROR_KEY_DELETED;
        *path = handle->path;
        *access = handle->access;
    }
    // The joined path is not looked up here: callers decide whether a missing key is an error or
    // is to be created. A NULL subKey means the key of hKey itself.
    if (subKey != NULL) {
        // FALSE because a slash is an ordinary character in a key name; only backslashes separate.
        std::vector<std::string> more = StandinSplitPath(subKey, FALSE);
        path->insert(path->end(), more.begin(), more.end());
    }
    return ERROR_SUCCESS;
}

// {"Software", "App"} becomes "Software\App", and the root becomes an empty string.
std::string JoinKeyPath(const std::vector<std::string> &path)
{
    std::string joined;
    for (const std::string &part : path)
        joined += (joined.empty() ? "" : "\\") + part;
    return joined;
}

// The key a handle stands for, for the record of what a call was asked.
std::string AskedKey(HKEY hKey)
{
    // Runs before the call's own checks, so it must cope with a bad handle. A closed handle and
    // one whose key was deleted both read as "(no key)".
    REGSAM access;
    std::vector<std::string> path;
    if (ResolveKey(hKey, NULL, &access, &path) != ERROR_SUCCESS)
        return "(no key)";
    return JoinKeyPath(path);
}

// Makes a new handle each time, even for a key already open, so each one needs its own
// RegCloseKey.
HKEY NewHandle(const std::vector<std::string> &path, REGSAM access)
{
    handles.push_back(std::unique_ptr<HKEY__>(new HKEY__{ path, access, TRUE }));
    return handles.back().get();
}

RegValue *FindValue(RegKey *key, LPCSTR name)
{
    // A NULL name and "" both mean the default value.
    std::string wanted = name != NULL ? name : "";
    for (RegValue &value : key->values) {
        if (StandinNamesEqual(value.name, wanted))
            return &value;
    }
    return NULL;
}

// The key behind an open handle, checked for the access a call needs.
LONG KeyForValues(HKEY hKey, REGSAM needed, RegKey **key)
{
    REGSAM access;
    std::vector<std::string> path;
    LONG result = ResolveKey(hKey, NULL, &access, &path);
    if (result != ERROR_SUCCESS)
        return result;
    // Every bit in needed must be held, not just one of them. HKEY_CURRENT_USER passes because
    // ResolveKey gives it KEY_ALL_ACCESS.
    if ((access & needed) != needed)
        return ERROR_ACCESS_DENIED;
    *key = FindKey(path);
    return *key != NULL ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

}  // namespace

void StandinResetRegistry(void)
{
    keys.clear();
    // Frees the handle objects, so no HKEY from before the reset may be used afterwards.
    handles.clear();
    // The root's values need clearing separately, since the root is not in keys.
    FindKey(std::vector<std::string>())->values.clear();
}

LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                   PHKEY phkResult)
{
    StandinCall asked = StandinCallNamed("RegOpenKeyExA");
    asked.hKey = AskedKey(hKey);
    asked.lpSubKey = StandinText(lpSubKey);
    asked.ulOptions = ulOptions;
    asked.samDesired = samDesired;
    DWORD error;
    // On a fault the caller's handle variable is poisoned, so a test shows up code that uses it
    // without checking the result.
    if (StandinStartCall(asked, ERROR_ACCESS_DENIED, &error,
                         { { phkResult, sizeof(*phkResult) } }))
        return (LONG)error;
    REGSAM parentAccess;
    std::vector<std::string> path;
    LONG found = ResolveKey(hKey, lpSubKey, &parentAccess, &path);
    if (found != ERROR_SUCCESS)
        return found;
    // Opening never creates. The new handle gets samDesired as it stands; the parent handle's
    // rights aren't consulted.
    if (FindKey(path) == NULL)
        return ERROR_FILE_NOT_FOUND;
    *phkResult = NewHandle(path, samDesired);
    return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass,
                     DWORD dwOptions, REGSAM samDesired,
                     const SECURITY_ATTRIBUTES *lpSecurityAttributes, PHKEY phkResult,
                     LPDWORD lpdwDisposition)
{
    StandinCall asked = StandinCallNamed("RegCreateKeyExA");
    asked.hKey = AskedKey(hKey);
    asked.lpSubKey = StandinText(lpSubKey);
    asked.Reserved = Reserved;
    asked.lpClass = lpClass;
    asked.dwOptions = dwOptions;
    asked.samDesired = samDesired;
    asked.lpSecurityAttributes = lpSecurityAttributes;
    DWORD error;
    if (StandinStartCall(asked, ERROR_ACCESS_DENIED, &error,
                         { { phkResult, sizeof(*phkResult) },
                           { lpdwDisposition, sizeof(*lpdwDisposition) } }))
        return (LONG)error;
    REGSAM parentAccess;
    std::vector<std::string> path;
    LONG found = ResolveKey(hKey, lpSubKey, &parentAccess, &path);
    if (found != ERROR_SUCCESS)
        return found;

    DWORD made = REG_OPENED_EXISTING_KEY;
    if (FindKey(path) == NULL) {
        // The right to create is needed on the handle passed in, and only when something is
        // missing. An existing key opens without it.
        if ((parentAccess & KEY_CREATE_SUB_KEY) == 0)
            return ERROR_ACCESS_DENIED;
        // Every missing level is made, as RegCreateKeyEx does.
        for (size_t depth = 1; depth <= path.size(); depth++) {
            // With only {"A"} present and {"A", "B", "C"} asked for, depth 1 finds its key, and
            // depths 2 and 3 add {"A", "B"} and {"A", "B", "C"}. No key is left without its
            // parents.
            std::vector<std::string> prefix(path.begin(), path.begin() + (long)depth);
            if (FindKey(prefix) == NULL)
                keys.push_back(RegKey{ prefix, std::vector<RegValue>() });
        }
        made = REG_CREATED_NEW_KEY;
    }
    *phkResult = NewHandle(path, samDesired);
    // The disposition is optional, so it is written only when the caller gave a place for it.
    if (lpdwDisposition != NULL)
        *lpdwDisposition = made;
    return ERROR_SUCCESS;
}

LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey)
{
    StandinCall asked = StandinCallNamed("RegDeleteKeyA");
    asked.hKey = AskedKey(hKey);
    asked.lpSubKey = StandinText(lpSubKey);
    DWORD error;
    if (StandinStartCall(asked, ERROR_ACCESS_DENIED, &error))
        return (LONG)error;
    // Tested after the call is recorded, so a NULL subkey still shows up on the record. ResolveKey
    // would otherwise take it as the key of hKey itself.
    if (lpSubKey == NULL)
        return ERROR_INVALID_PARAMETER;
    REGSAM access;
    std::vector<std::string> path;
    LONG found = ResolveKey(hKey, lpSubKey, &access, &path);
    if (found != ERROR_SUCCESS)
        return found;
    // An empty path is HKEY_CURRENT_USER itself, which can't be removed.
    if (path.empty())
        return ERROR_ACCESS_DENIED;
    if (FindKey(path) == NULL)
        return ERROR_FILE_NOT_FOUND;
    // RegDeleteKey removes one key only: it refuses a key with subkeys.
    if (HasSubkeys(path))
        return ERROR_ACCESS_DENIED;
    // Erasing moves later keys down one place, so the indexes RegEnumKeyExA uses shift: after
    // subkey 0 goes, the former subkey 1 is the new 0. Handles to the deleted key stay open and
    // still need closing.
    for (size_t i = 0; i < keys.size(); i++) {
        if (SamePath(keys[i].path, path)) {
            keys.erase(keys.begin() + (long)i);
            break;
        }
    }
    return ERROR_SUCCESS;
}

// Types outside these two, REG_MULTI_SZ among them, are handed to both kinds of reader byte for
// byte, with no conversion and no added terminator.
static BOOL IsStringType(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

// The value's data as a reader of one kind sees it: a string written in
// the other kind is converted, the A reader's with the best fit.
static std::vector<BYTE> DataAsRead(const RegValue &value, BOOL wideReader)
{
    if (!IsStringType(value.type) || value.wide == wideReader)
        return value.data;
    if (wideReader) {
        // Built from the whole range, not as a C string, so zero bytes, a stored terminator
        // included, go into the conversion too.
        std::u16string wide = StandinToWide(std::string(value.data.begin(), value.data.end()));
        const BYTE *bytes = (const BYTE *)wide.data();
        return std::vector<BYTE>(bytes, bytes + wide.size() * sizeof(WCHAR));
    }
    // The division drops an odd last byte: 5 bytes give 2 characters, and only 4 bytes are copied.
    std::u16string wide(value.data.size() / sizeof(WCHAR), 0);
    if (!wide.empty())
        memcpy(&wide[0], value.data.data(), wide.size() * sizeof(WCHAR));
    std::string ansi = StandinToAnsi(wide, TRUE, NULL);
    return std::vector<BYTE>(ansi.begin(), ansi.end());
}

// What RegSetValueExA and W share: the call recorded (the value's name as
// the record shows it), then its bytes stored under name, the form the keys
// hold names in. wide: the caller is the W call, whose strings are UTF-16.
static LONG SetValue(LPCSTR callName, HKEY hKey, const std::string &askedName, const std::string &name,
                     DWORD Reserved, DWORD dwType, const BYTE *lpData, DWORD cbData, BOOL wide)
{
    StandinCall asked = StandinCallNamed(callName);
    asked.hKey = AskedKey(hKey);
    asked.lpValueName = askedName;
    asked.Reserved = Reserved;
    asked.dwType = dwType;
    // The length comes from cbData, so zero bytes inside the data reach the record. NULL data is
    // recorded as empty.
    if (lpData != NULL)
        asked.lpData.assign((const char *)lpData, cbData);
    asked.cbData = cbData;
    DWORD error;
    if (StandinStartCall(asked, ERROR_ACCESS_DENIED, &error))
        return (LONG)error;
    RegKey *key;
    LONG found = KeyForValues(hKey, KEY_SET_VALUE, &key);
    if (found != ERROR_SUCCESS)
        return found;
    // NULL data with a size of 0 is allowed and stores an empty value.
    if (lpData == NULL && cbData != 0)
        return ERROR_INVALID_PARAMETER;

    // Kept exactly as given: a REG_SZ without its terminator stays so.
    std::vector<BYTE> bytes(lpData, lpData + cbData);
    RegValue *value = FindValue(key, name.c_str());
    // Setting an existing value again keeps its place in the enumeration and the spelling of its
    // first name; type, data and form are replaced.
    if (value != NULL) {
        value->type = dwType;
        value->data = bytes;
    } else {
        key->values.push_back(RegValue{ name, dwType, bytes, FALSE });
        // Taken after push_back, which may move the values and leave older pointers into them
        // dangling.
        value = &key->values.back();
    }
    // Set on both paths, so an A write over a W string clears the mark. Binary data written
    // through the W call isn't marked.
    value->wide = wide && IsStringType(dwType);
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType,
                    const BYTE *lpData, DWORD cbData)
{
    return SetValue("RegSetValueExA", hKey, StandinText(lpValueName), StandinText(lpValueName), Reserved,
                    dwType, lpData, cbData, FALSE);
}

LONG RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType,
                    const BYTE *lpData, DWORD cbData)
{
    // Names are stored in ANSI whichever call writes them, so a value set through W can be found
    // through A.
    std::string name = lpValueName != NULL ? StandinToAnsi(lpValueName, TRUE, NULL) : "";
    return SetValue("RegSetValueExW", hKey, StandinUtf8(lpValueName), name, Reserved, dwType, lpData, cbData,
                    TRUE);
}

// What RegQueryValueExA and W share once the call has started; wideReader
// says which of them reads, and so the size of its characters.
static LONG QueryValue(HKEY hKey, LPCSTR valueName, LPDWORD lpType, LPBYTE lpData,
                       LPDWORD lpcbData, DWORD room, BOOL wideReader)
{
    RegKey *key;
    LONG found = KeyForValues(hKey, KEY_QUERY_VALUE, &key);
    if (found != ERROR_SUCCESS)
        return found;
    RegValue *value = FindValue(key, valueName);
    if (value == NULL)
        return ERROR_FILE_NOT_FOUND;
    if (lpData != NULL && lpcbData == NULL)
        return ERROR_INVALID_PARAMETER;

    // Type and size are given back before the buffer is looked at, so the caller gets them even
    // with ERROR_MORE_DATA.
    if (lpType != NULL)
        *lpType = value->type;
    std::vector<BYTE> data = DataAsRead(*value, wideReader);
    DWORD unit = wideReader ? sizeof(WCHAR) : 1;
    DWORD length = (DWORD)data.size();
    // A string stored without its terminator is read with one, as Windows
    // does: the size counts it, and the buffer must have room for it.
    BOOL addTerminator = IsStringType(value->type) &&
                         (length < unit ||
                          std::vector<BYTE>(data.end() - unit, data.end()) != std::vector<BYTE>(unit, 0));
    // "abc" stored as 3 bytes without a terminator needs 4 for the A reader. For the W reader it
    // converts to 6 bytes and needs 8. An empty string needs one unit, the terminator alone.
    DWORD needed = length + (addTerminator ? unit : 0);
    if (lpcbData != NULL)
        *lpcbData = needed;
    // Without a buffer this is a size query, which succeeds.
    if (lpData == NULL)
        return ERROR_SUCCESS;
    // No part of the value is handed over: the whole buffer is poisoned, while *lpcbData already
    // holds the size to retry with.
    if (needed > room) {
        StandinPoison(lpData, room);
        return ERROR_MORE_DATA;
    }
    // Windows adds no terminator the value lacks; the rest of the buffer is
    // not the value's, so it is poisoned to show a reader that runs on.
    if (length > 0)
        memcpy(lpData, data.data(), length);
    // Advances length to needed, so the poisoning below starts after the terminator. With room 10
    // and needed 4, the last 6 bytes are poisoned.
    for (DWORD i = 0; addTerminator && i < unit; i++)
        lpData[length++] = 0;
    StandinPoison(lpData + length, room - length);
    return ERROR_SUCCESS;
}

// Records a value query (valueName as the record shows it) and says whether
// a fault ends it, with the error in *error.
static BOOL QueryFaulted(LPCSTR callName, HKEY hKey, const std::string &valueName, LPDWORD lpType,
                         LPBYTE lpData, DWORD room, DWORD *error)
{
    StandinCall asked = StandinCallNamed(callName);
    asked.hKey = AskedKey(hKey);
    asked.lpValueName = valueName;
    asked.cbData = room;
    // The caller's size variable isn't among the poisoned outputs. A NULL lpData or lpType is left
    // alone, so both may be optional.
    return StandinStartCall(asked, ERROR_ACCESS_DENIED, error,
                            { { lpData, room }, { lpType, sizeof(*lpType) } });
}

LONG RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved,
                      LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    (void)lpReserved;  // reserved
    // Read before anything else, because QueryValue overwrites *lpcbData with the value's size and
    // still needs the room the caller had.
    DWORD room = lpcbData != NULL ? *lpcbData : 0;
    DWORD error;
    if (QueryFaulted("RegQueryValueExW", hKey, StandinUtf8(lpValueName), lpType, lpData, room, &error))
        return (LONG)error;
    std::string name = lpValueName != NULL ? StandinToAnsi(lpValueName, TRUE, NULL) : "";
    return QueryValue(hKey, name.c_str(), lpType, lpData, lpcbData, room, TRUE);
}

LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved,
                      LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    (void)lpReserved;  // reserved
    DWORD room = lpcbData != NULL ? *lpcbData : 0;
    DWORD error;
    if (QueryFaulted("RegQueryValueExA", hKey, StandinText(lpValueName), lpType, lpData, room, &error))
        return (LONG)error;
    return QueryValue(hKey, lpValueName, lpType, lpData, lpcbData, room, FALSE);
}

LONG RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                   LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    (void)lpReserved;  // reserved
    // Going in, the count includes room for the terminator; coming out, it doesn't.
    DWORD nameRoom = lpcchValueName != NULL ? *lpcchValueName : 0;
    DWORD room = lpcbData != NULL ? *lpcbData : 0;
    StandinCall asked = StandinCallNamed("RegEnumValueA");
    asked.hKey = AskedKey(hKey);
    asked.cbData = room;
    DWORD error;
    if (StandinStartCall(asked, ERROR_ACCESS_DENIED, &error))
        return (LONG)error;
    RegKey *key;
    LONG found = KeyForValues(hKey, KEY_QUERY_VALUE, &key);
    if (found != ERROR_SUCCESS)
        return found;
    if (dwIndex >= key->values.size())
        return ERROR_NO_MORE_ITEMS;
    const RegValue &value = key->values[dwIndex];
    // "Path" needs room for 5. With 4 the call stops here, before any output is written.
    if (value.name.size() + 1 > nameRoom)
        return ERROR_MORE_DATA;
    memcpy(lpValueName, value.name.c_str(), value.name.size() + 1);
    *lpcchValueName = (DWORD)value.name.size();
    if (lpType != NULL)
        *lpType = value.type;
    if (lpcbData != NULL) {
        *lpcbData = (DWORD)value.data.size();
        if (lpData != NULL) {
            // By now the name, the type and the needed size have been written; only the data is
            // withheld.
            if (value.data.size() > room)
                return ERROR_MORE_DATA;
            if (!value.data.empty())
                memcpy(lpData, value.data.data(), value.data.size());
        }
    }
    return ERROR_SUCCESS;
}

LONG RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName,
                   LPDWORD lpReserved, LPSTR lpClass, LPDWORD lpcchClass,
                   PFILETIME lpftLastWriteTime)
{
    (void)lpReserved;  // reserved
    (void)lpftLastWriteTime;
    DWORD nameRoom = lpcchName != NULL ? *lpcchName : 0;
    StandinCall asked = StandinCallNamed("RegEnumKeyExA");
    asked.hKey = AskedKey(hKey);
    asked.lpClass = lpClass;
    DWORD error;
    if (StandinStartCall(asked, ERROR_ACCESS_DENIED, &error))
        return (LONG)error;
    REGSAM access;
    std::vector<std::string> path;
    LONG found = ResolveKey(hKey, NULL, &access, &path);
    if (found != ERROR_SUCCESS)
        return found;
    if ((access & KEY_ENUMERATE_SUB_KEYS) == 0)
        return ERROR_ACCESS_DENIED;
    DWORD seen = 0;
    for (const RegKey &key : keys) {
        // Only direct children count. The size test also ensures key.path has a last component, so
        // end() - 1 is valid.
        if (key.path.size() != path.size() + 1 ||
            !SamePath(std::vector<std::string>(key.path.begin(), key.path.end() - 1), path))
            continue;
        // Counts matching children until the index is reached. For dwIndex 1 the first child
        // compares 0 and is skipped, and the second compares 1 and is returned.
        if (seen++ != dwIndex)
            continue;
        // Only the last component is returned, not the path from the root.
        const std::string &last = key.path.back();
        if (last.size() + 1 > nameRoom)
            return ERROR_MORE_DATA;
        memcpy(lpName, last.c_str(), last.size() + 1);
        *lpcchName = (DWORD)last.size();
        if (lpClass != NULL && lpcchClass != NULL && *lpcchClass > 0) {
            lpClass[0] = '\0';
            *lpcchClass = 0;
        }
        return ERROR_SUCCESS;
    }
    return ERROR_NO_MORE_ITEMS;
}

LONG RegCloseKey(HKEY hKey)
{
    StandinCall asked = StandinCallNamed("RegCloseKey");
    asked.hKey = AskedKey(hKey);
    DWORD error;
    // A close made to fail leaves the handle open, so StandinOpenKeyCount still counts it.
    if (StandinStartCall(asked, ERROR_INVALID_HANDLE, &error))
        return (LONG)error;
    // The predefined key is never in handles, so closing it succeeds and changes nothing.
    if (hKey == HKEY_CURRENT_USER)
        return ERROR_SUCCESS;
    for (auto &h : handles) {
        // Requiring open makes a second close of the same handle fail with ERROR_INVALID_HANDLE.
        if (h.get() == hKey && h->open) {
            h->open = FALSE;
            return ERROR_SUCCESS;
        }
    }
    return ERROR_INVALID_HANDLE;
}

// Counts handles opened since the last reset and not yet closed, which lets a test find leaked
// ones.
int StandinOpenKeyCount(void)
{
    int count = 0;
    for (auto &h : handles)
        count += h->open ? 1 : 0;
    return count;
}

BOOL StandinStoredValue(LPCSTR keyPath, LPCSTR valueName, DWORD *type,
                        std::string *data)
{
    // keyPath starts below HKEY_CURRENT_USER. No handle is involved, so access rights and faults
    // play no part.
    RegKey *key = FindKey(StandinSplitPath(keyPath, FALSE));
    RegValue *value = key != NULL ? FindValue(key, valueName) : NULL;
    if (value == NULL)
        return FALSE;
    *type = value->type;
    // The bytes as stored, without the conversion or added terminator of a query: a string set
    // through the W call comes back as UTF-16 bytes. On FALSE neither output is touched.
    data->assign(value->data.begin(), value->data.end());
    return TRUE;
}

void StandinSnapshotRegistry(StandinMachineState *state)
{
    // Entries are added to whatever state already holds. The prefixes "key " and "value " keep a
    // key and a value with the same path apart. A REG_SZ value holding abc is kept as "1:abc", so
    // a change of type alone also shows.
    for (const RegKey &key : keys) {
        std::string path = JoinKeyPath(key.path);
        (*state)["key " + path] = "";
        for (const RegValue &value : key.values) {
            (*state)["value " + path + "\\" + value.name] =
                std::to_string(value.type) + ":" +
                std::string(value.data.begin(), value.data.end());
        }
    }
}
