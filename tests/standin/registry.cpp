// The stand-in registry: a flat list of keys below HKEY_CURRENT_USER, each
// a list of values, and handles that remember their key and access rights.
#include <string.h>

#include <memory>

#include "tests/standin/internal.h"

struct HKEY__ {
    std::vector<std::string> path;  // components below HKEY_CURRENT_USER
    REGSAM access;
    BOOL open;
};

namespace {

struct RegValue {
    std::string name;  // "" is the default value
    DWORD type;
    std::vector<BYTE> data;
};

struct RegKey {
    std::vector<std::string> path;
    std::vector<RegValue> values;
};

std::vector<RegKey> keys;
std::vector<std::unique_ptr<HKEY__>> handles;  // all freed at reset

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

BOOL HasSubkeys(const std::vector<std::string> &path)
{
    for (const RegKey &key : keys) {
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
            if (h.get() == hKey && h->open)
                handle = h.get();
        }
        if (handle == NULL)
            return ERROR_INVALID_HANDLE;
        if (FindKey(handle->path) == NULL)
            return ERROR_KEY_DELETED;
        *path = handle->path;
        *access = handle->access;
    }
    if (subKey != NULL) {
        std::vector<std::string> more = StandinSplitPath(subKey, FALSE);
        path->insert(path->end(), more.begin(), more.end());
    }
    return ERROR_SUCCESS;
}

std::string JoinKeyPath(const std::vector<std::string> &path)
{
    std::string joined;
    for (const std::string &part : path)
        joined += (joined.empty() ? "" : "\\") + part;
    return joined;
}

// The key path a call names, for the record of what it was asked.
std::string AskedKeyPath(HKEY hKey, LPCSTR subKey)
{
    REGSAM access;
    std::vector<std::string> path;
    if (ResolveKey(hKey, subKey, &access, &path) != ERROR_SUCCESS)
        return subKey != NULL ? subKey : "";
    return JoinKeyPath(path);
}

HKEY NewHandle(const std::vector<std::string> &path, REGSAM access)
{
    handles.push_back(std::unique_ptr<HKEY__>(new HKEY__{ path, access, TRUE }));
    return handles.back().get();
}

RegValue *FindValue(RegKey *key, LPCSTR name)
{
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
    if ((access & needed) != needed)
        return ERROR_ACCESS_DENIED;
    *key = FindKey(path);
    return *key != NULL ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

}  // namespace

void StandinResetRegistry(void)
{
    keys.clear();
    handles.clear();
    FindKey(std::vector<std::string>())->values.clear();
}

LONG RegOpenKeyExA(HKEY hKey, LPCSTR subKey, DWORD options, REGSAM access,
                   PHKEY result)
{
    DWORD error;
    BOOL fail = StandinFault("RegOpenKeyExA", ERROR_ACCESS_DENIED, &error);
    StandinCall &asked = StandinLastAsked();
    asked.subject = AskedKeyPath(hKey, subKey);
    asked.access = access;
    asked.options = options;
    if (fail) {
        StandinPoison(result, sizeof(*result));
        return (LONG)error;
    }
    REGSAM parentAccess;
    std::vector<std::string> path;
    LONG found = ResolveKey(hKey, subKey, &parentAccess, &path);
    if (found != ERROR_SUCCESS)
        return found;
    if (FindKey(path) == NULL)
        return ERROR_FILE_NOT_FOUND;
    *result = NewHandle(path, access);
    return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY hKey, LPCSTR subKey, DWORD reserved, LPSTR keyClass,
                     DWORD options, REGSAM access,
                     const SECURITY_ATTRIBUTES *security, PHKEY result,
                     LPDWORD disposition)
{
    DWORD error;
    BOOL fail = StandinFault("RegCreateKeyExA", ERROR_ACCESS_DENIED, &error);
    StandinCall &asked = StandinLastAsked();
    asked.subject = AskedKeyPath(hKey, subKey);
    asked.access = access;
    asked.options = options;
    asked.count = (LONG)reserved;
    asked.extra = keyClass != NULL || security != NULL;
    if (fail) {
        StandinPoison(result, sizeof(*result));
        StandinPoison(disposition, disposition != NULL ? sizeof(*disposition) : 0);
        return (LONG)error;
    }
    REGSAM parentAccess;
    std::vector<std::string> path;
    LONG found = ResolveKey(hKey, subKey, &parentAccess, &path);
    if (found != ERROR_SUCCESS)
        return found;

    DWORD made = REG_OPENED_EXISTING_KEY;
    if (FindKey(path) == NULL) {
        if ((parentAccess & KEY_CREATE_SUB_KEY) == 0)
            return ERROR_ACCESS_DENIED;
        // Every missing level is made, as RegCreateKeyEx does.
        for (size_t depth = 1; depth <= path.size(); depth++) {
            std::vector<std::string> prefix(path.begin(), path.begin() + (long)depth);
            if (FindKey(prefix) == NULL)
                keys.push_back(RegKey{ prefix, std::vector<RegValue>() });
        }
        made = REG_CREATED_NEW_KEY;
    }
    *result = NewHandle(path, access);
    if (disposition != NULL)
        *disposition = made;
    return ERROR_SUCCESS;
}

LONG RegDeleteKeyA(HKEY hKey, LPCSTR subKey)
{
    DWORD error;
    BOOL fail = StandinFault("RegDeleteKeyA", ERROR_ACCESS_DENIED, &error);
    StandinLastAsked().subject = AskedKeyPath(hKey, subKey);
    if (fail)
        return (LONG)error;
    if (subKey == NULL)
        return ERROR_INVALID_PARAMETER;
    REGSAM access;
    std::vector<std::string> path;
    LONG found = ResolveKey(hKey, subKey, &access, &path);
    if (found != ERROR_SUCCESS)
        return found;
    if (path.empty())
        return ERROR_ACCESS_DENIED;
    if (FindKey(path) == NULL)
        return ERROR_FILE_NOT_FOUND;
    // RegDeleteKey removes one key only: it refuses a key with subkeys.
    if (HasSubkeys(path))
        return ERROR_ACCESS_DENIED;
    for (size_t i = 0; i < keys.size(); i++) {
        if (SamePath(keys[i].path, path)) {
            keys.erase(keys.begin() + (long)i);
            break;
        }
    }
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY hKey, LPCSTR valueName, DWORD reserved, DWORD type,
                    const BYTE *data, DWORD size)
{
    DWORD error;
    BOOL fail = StandinFault("RegSetValueExA", ERROR_ACCESS_DENIED, &error);
    StandinCall &asked = StandinLastAsked();
    asked.subject = AskedKeyPath(hKey, NULL);
    asked.valueName = valueName != NULL ? valueName : "";
    asked.type = type;
    asked.size = size;
    asked.count = (LONG)reserved;
    if (data != NULL)
        asked.data.assign((const char *)data, size);
    if (fail)
        return (LONG)error;
    RegKey *key;
    LONG found = KeyForValues(hKey, KEY_SET_VALUE, &key);
    if (found != ERROR_SUCCESS)
        return found;
    if (data == NULL && size != 0)
        return ERROR_INVALID_PARAMETER;

    // Kept exactly as given: a REG_SZ without its terminator stays so.
    std::vector<BYTE> bytes(data, data + size);
    RegValue *value = FindValue(key, valueName);
    if (value != NULL) {
        value->type = type;
        value->data = bytes;
    } else {
        key->values.push_back(RegValue{ valueName != NULL ? valueName : "", type, bytes });
    }
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY hKey, LPCSTR valueName, LPDWORD reserved,
                      LPDWORD type, LPBYTE data, LPDWORD size)
{
    DWORD error;
    DWORD room = size != NULL ? *size : 0;
    BOOL fail = StandinFault("RegQueryValueExA", ERROR_ACCESS_DENIED, &error);
    StandinCall &asked = StandinLastAsked();
    asked.subject = AskedKeyPath(hKey, NULL);
    asked.valueName = valueName != NULL ? valueName : "";
    asked.size = room;
    asked.extra = reserved != NULL;
    if (fail) {
        StandinPoison(data, room);
        StandinPoison(type, type != NULL ? sizeof(*type) : 0);
        return (LONG)error;
    }
    RegKey *key;
    LONG found = KeyForValues(hKey, KEY_QUERY_VALUE, &key);
    if (found != ERROR_SUCCESS)
        return found;
    RegValue *value = FindValue(key, valueName);
    if (value == NULL)
        return ERROR_FILE_NOT_FOUND;
    if (data != NULL && size == NULL)
        return ERROR_INVALID_PARAMETER;

    if (type != NULL)
        *type = value->type;
    DWORD length = (DWORD)value->data.size();
    // A string stored without its terminator is read with one, as Windows
    // does: the size counts it, and the buffer must have room for it.
    BOOL addTerminator = (value->type == REG_SZ || value->type == REG_EXPAND_SZ) &&
                         (length == 0 || value->data[length - 1] != 0);
    DWORD needed = length + (addTerminator ? 1 : 0);
    if (size != NULL)
        *size = needed;
    if (data == NULL)
        return ERROR_SUCCESS;
    if (needed > room) {
        StandinPoison(data, room);
        return ERROR_MORE_DATA;
    }
    // Windows adds no terminator the value lacks; the rest of the buffer is
    // not the value's, so it is poisoned to show a reader that runs on.
    if (length > 0)
        memcpy(data, value->data.data(), length);
    if (addTerminator)
        data[length++] = 0;
    StandinPoison(data + length, room - length);
    return ERROR_SUCCESS;
}

LONG RegEnumValueA(HKEY hKey, DWORD index, LPSTR valueName, LPDWORD nameSize,
                   LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size)
{
    (void)reserved;
    DWORD error;
    if (StandinFault("RegEnumValueA", ERROR_ACCESS_DENIED, &error))
        return (LONG)error;
    RegKey *key;
    LONG found = KeyForValues(hKey, KEY_QUERY_VALUE, &key);
    if (found != ERROR_SUCCESS)
        return found;
    if (index >= key->values.size())
        return ERROR_NO_MORE_ITEMS;
    const RegValue &value = key->values[index];
    if (value.name.size() + 1 > *nameSize)
        return ERROR_MORE_DATA;
    memcpy(valueName, value.name.c_str(), value.name.size() + 1);
    *nameSize = (DWORD)value.name.size();
    if (type != NULL)
        *type = value.type;
    if (size != NULL) {
        DWORD room = *size;
        *size = (DWORD)value.data.size();
        if (data != NULL) {
            if (value.data.size() > room)
                return ERROR_MORE_DATA;
            if (!value.data.empty())
                memcpy(data, value.data.data(), value.data.size());
        }
    }
    return ERROR_SUCCESS;
}

LONG RegEnumKeyExA(HKEY hKey, DWORD index, LPSTR name, LPDWORD nameSize,
                   LPDWORD reserved, LPSTR keyClass, LPDWORD classSize,
                   PFILETIME lastWrite)
{
    (void)reserved;
    (void)lastWrite;
    DWORD error;
    if (StandinFault("RegEnumKeyExA", ERROR_ACCESS_DENIED, &error))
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
        if (key.path.size() != path.size() + 1 ||
            !SamePath(std::vector<std::string>(key.path.begin(), key.path.end() - 1), path))
            continue;
        if (seen++ != index)
            continue;
        const std::string &last = key.path.back();
        if (last.size() + 1 > *nameSize)
            return ERROR_MORE_DATA;
        memcpy(name, last.c_str(), last.size() + 1);
        *nameSize = (DWORD)last.size();
        if (keyClass != NULL && classSize != NULL && *classSize > 0) {
            keyClass[0] = '\0';
            *classSize = 0;
        }
        return ERROR_SUCCESS;
    }
    return ERROR_NO_MORE_ITEMS;
}

LONG RegCloseKey(HKEY hKey)
{
    DWORD error;
    if (StandinFault("RegCloseKey", ERROR_INVALID_HANDLE, &error))
        return (LONG)error;
    if (hKey == HKEY_CURRENT_USER)
        return ERROR_SUCCESS;
    for (auto &h : handles) {
        if (h.get() == hKey && h->open) {
            h->open = FALSE;
            return ERROR_SUCCESS;
        }
    }
    return ERROR_INVALID_HANDLE;
}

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
    RegKey *key = FindKey(StandinSplitPath(keyPath, FALSE));
    RegValue *value = key != NULL ? FindValue(key, valueName) : NULL;
    if (value == NULL)
        return FALSE;
    *type = value->type;
    data->assign(value->data.begin(), value->data.end());
    return TRUE;
}

void StandinSnapshotRegistry(StandinMachineState *state)
{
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
