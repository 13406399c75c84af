// Stand-in COM: the apartment count and a ShellLink object that saves and
// loads link files of the stand-in's own text format.
#include <string.h>

#include "tests/standin/internal.h"

#undef fopen
#undef fprintf
#undef fclose

// Implements the COM calls and the one object class behind them for tests. CoInitialize and
// CoUninitialize move a depth counter that CoCreateInstance checks before it makes a ShellLink,
// which then lives by its own reference count. The object keeps its fields as strings; Save writes
// them to a mapped host file as name=value lines and Load parses them back. Calls made through the
// interfaces go through StandinStartCall first, and where its result is checked, a forced error
// returns before the object changes. The counters are shared by the whole process, so they carry
// over between tests until StandinResetShellLink clears them.
const IID IID_IUnknown = { 0x00000000, 0x0000, 0x0000,
                           { 0xC0, 0, 0, 0, 0, 0, 0, 0x46 } };
const CLSID CLSID_ShellLink = { 0x00021401, 0x0000, 0x0000,
                                { 0xC0, 0, 0, 0, 0, 0, 0, 0x46 } };
const IID IID_IShellLinkA = { 0x000214EE, 0x0000, 0x0000,
                              { 0xC0, 0, 0, 0, 0, 0, 0, 0x46 } };
const IID IID_IPersistFile = { 0x0000010B, 0x0000, 0x0000,
                               { 0xC0, 0, 0, 0, 0, 0, 0, 0x46 } };

namespace {

const char LinkHeader[] = "[stand-in shell link]";

int initDepth = 0;
// While this is set, CoCreateInstance works even at initDepth 0. Only StandinResetShellLink clears
// it.
BOOL initElsewhere = FALSE;  // a CoInitialize that failed with RPC_E_CHANGED_MODE
// Raised by ShellLink's constructor and lowered by its destructor, so a value above 0 means some
// reference was not released.
int objectsAlive = 0;
// Counts CoUninitialize calls made while initDepth was already 0.
int unbalanced = 0;

// A bytewise compare is enough because GUID has no padding: 4 + 2 + 2 + 8 bytes make 16.
BOOL SameGuid(const GUID &a, const GUID &b)
{
    return memcmp(&a, &b, sizeof(GUID)) == 0;
}

// Cuts text that does not fit and still returns S_OK: "abcdef" with size 4 gives "abc" and the
// terminator.
HRESULT CopyString(const std::string &text, LPSTR out, int size)
{
    // Must come before the cast below, where a size of 0 or less would turn into a huge count.
    if (out == NULL || size <= 0)
        return E_INVALIDARG;
    size_t n = text.size() < (size_t)size - 1 ? text.size() : (size_t)size - 1;
    memcpy(out, text.data(), n);
    out[n] = '\0';
    return S_OK;
}

// A UTF-16 file name in the ANSI code page; "" when it has none.
std::string AnsiName(LPCOLESTR fileName)
{
    return fileName != NULL ? StandinToAnsi(fileName, TRUE, NULL) : "";
}

// Converts a UTF-16 file name to the ANSI code page and maps it.
BOOL MapWidePath(LPCOLESTR fileName, std::string *host)
{
    std::string path = AnsiName(fileName);
    // A null name and one the code page cannot hold both arrive here as "", so neither is mapped
    // and Load and Save answer E_INVALIDARG.
    return !path.empty() && StandinMapPath(path.c_str(), host);
}

// Both bases derive from IUnknown separately, so the object holds two IUnknown parts; one override
// of each IUnknown method serves both, and they share a single refs.
struct ShellLink : public IShellLinkA, public IPersistFile {
    // Starts at 1 for the creator; CoCreateInstance gives that reference up with Drop once Query
    // has taken the caller's.
    ULONG refs = 1;
    std::string target;
    std::string description;
    // Filled only by Load, as are the arguments; there is no setter for either here, so Save
    // writes back what was loaded.
    std::string workingDirectory;
    std::string arguments;

    ShellLink() { objectsAlive++; }
    virtual ~ShellLink() { objectsAlive--; }

    // recorded: a call of the program's own, not one CoCreateInstance makes.
    HRESULT Query(REFIID iid, void **object, BOOL recorded)
    {
        DWORD error;
        BOOL failed = FALSE;
        if (recorded) {
            StandinCall asked = StandinCallNamed("IUnknown::QueryInterface");
            failed = StandinStartCall(asked, (DWORD)E_NOINTERFACE, &error);
        }
        // Tested after the call is recorded, so a call with a null pointer still shows up in the
        // record.
        if (object == NULL)
            return E_POINTER;
        if (failed) {
            *object = NULL;
            return (HRESULT)error;
        }
        // IUnknown is always answered with the IShellLinkA part: COM identity needs the same
        // pointer whichever interface was asked, and a plain cast to IUnknown would be ambiguous.
        if (SameGuid(iid, IID_IUnknown) || SameGuid(iid, IID_IShellLinkA)) {
            *object = static_cast<IShellLinkA *>(this);
        } else if (SameGuid(iid, IID_IPersistFile)) {
            *object = static_cast<IPersistFile *>(this);
        } else {
            *object = NULL;
            return E_NOINTERFACE;
        }
        // Raised directly and not through AddRef, which would record a call the program never
        // made.
        refs++;
        return S_OK;
    }

    ULONG Drop(BOOL recorded)
    {
        if (recorded)
            StandinStartCall(StandinCallNamed("IUnknown::Release"), 0, NULL);
        // Kept in a local because refs is gone once the object deletes itself.
        ULONG left = --refs;
        if (left == 0)
            delete this;
        return left;
    }

    // IUnknown, reached through either interface.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppvObject) override
    {
        return Query(riid, ppvObject, TRUE);
    }
    ULONG STDMETHODCALLTYPE AddRef(void) override
    {
        StandinStartCall(StandinCallNamed("IUnknown::AddRef"), 0, NULL);
        return ++refs;
    }
    ULONG STDMETHODCALLTYPE Release(void) override { return Drop(TRUE); }

    // IShellLinkA
    HRESULT STDMETHODCALLTYPE GetPath(LPSTR pszFile, int cch, WIN32_FIND_DATAA *pfd,
                                      DWORD fFlags) override
    {
        (void)pfd;     // no find data is filled in
        (void)fFlags;  // the path is the one kept, whatever the form asked
        StandinStartCall(StandinCallNamed("IShellLinkA::GetPath"), 0, NULL);
        return CopyString(target, pszFile, cch);
    }
    HRESULT STDMETHODCALLTYPE GetDescription(LPSTR pszName, int cch) override
    {
        StandinCall asked = StandinCallNamed("IShellLinkA::GetDescription");
        StandinStartCall(asked, 0, NULL);
        return CopyString(description, pszName, cch);
    }
    HRESULT STDMETHODCALLTYPE SetDescription(LPCSTR pszName) override
    {
        StandinCall asked = StandinCallNamed("IShellLinkA::SetDescription");
        DWORD error;
        // A forced failure returns before the assignment, so the earlier description stays.
        if (StandinStartCall(asked, (DWORD)E_OUTOFMEMORY, &error))
            return (HRESULT)error;
        if (pszName == NULL)
            return E_INVALIDARG;
        description = pszName;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetWorkingDirectory(LPSTR pszDir, int cch) override
    {
        StandinCall asked = StandinCallNamed("IShellLinkA::GetWorkingDirectory");
        StandinStartCall(asked, 0, NULL);
        return CopyString(workingDirectory, pszDir, cch);
    }
    HRESULT STDMETHODCALLTYPE GetArguments(LPSTR pszArgs, int cch) override
    {
        StandinCall asked = StandinCallNamed("IShellLinkA::GetArguments");
        StandinStartCall(asked, 0, NULL);
        return CopyString(arguments, pszArgs, cch);
    }
    HRESULT STDMETHODCALLTYPE SetPath(LPCSTR pszFile) override
    {
        StandinCall asked = StandinCallNamed("IShellLinkA::SetPath");
        asked.pszFile = StandinText(pszFile);
        DWORD error;
        if (StandinStartCall(asked, (DWORD)E_INVALIDARG, &error))
            return (HRESULT)error;
        if (pszFile == NULL)
            return E_INVALIDARG;
        // Rebuilds the path with each run of backslashes reduced to one: C:\\\dir is stored as
        // C:\dir.
        target.clear();
        BOOL afterBackslash = FALSE;
        for (const char *p = pszFile; *p != '\0';) {
            // Copies a double-byte character whole, since in code page 932 its second byte can
            // equal a backslash and must not count as a separator. The check of p[1] keeps a lone
            // lead byte at the end from carrying p past the terminator.
            if (StandinIsLeadByte((BYTE)*p) && p[1] != '\0') {
                target.append(p, 2);
                p += 2;
                afterBackslash = FALSE;
            } else if (*p == '\\' && afterBackslash) {
                p++;
            } else {
                afterBackslash = *p == '\\';
                target += *p++;
            }
        }
        return S_OK;
    }

    // IPersistFile
    HRESULT STDMETHODCALLTYPE IsDirty(void) override
    {
        StandinStartCall(StandinCallNamed("IPersistFile::IsDirty"), 0, NULL);
        // S_OK is COM's answer for "changed"; no change is tracked, so this holds right after a
        // Save too.
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Load(LPCOLESTR pszFileName, DWORD dwMode) override
    {
        (void)dwMode;  // every mode reads
        StandinCall asked = StandinCallNamed("IPersistFile::Load");
        asked.pszFileName = AnsiName(pszFileName);
        DWORD error;
        if (StandinStartCall(asked, (DWORD)E_FAIL, &error))
            return (HRESULT)error;
        std::string host;
        if (pszFileName == NULL || !MapWidePath(pszFileName, &host))
            return E_INVALIDARG;
        // With the macro undefined above, this is the C library's own fopen, which suits a path
        // already mapped to the host.
        FILE *file = fopen(host.c_str(), "rb");
        if (file == NULL)
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        char line[4 * MAX_PATH];
        // Compares only the header's own characters, without its terminator, because the line read
        // still ends in "\r\n".
        BOOL valid = fgets(line, sizeof(line), file) != NULL &&
                     strncmp(line, LinkHeader, sizeof(LinkHeader) - 1) == 0;
        while (valid && fgets(line, sizeof(line), file) != NULL) {
            std::string text = line;
            // The file is read in binary, so both line-end characters are still there and would
            // otherwise become part of the value.
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            // Splits at the first equals sign, so a value may hold more of them: "arguments=/a=b"
            // gives "/a=b".
            size_t equals = text.find('=');
            if (equals == std::string::npos)
                continue;
            std::string name = text.substr(0, equals);
            std::string value = text.substr(equals + 1);
            if (name == "target")
                target = value;
            else if (name == "description")
                description = value;
            else if (name == "workdir")
                workingDirectory = value;
            else if (name == "arguments")
                arguments = value;
        }
        fclose(file);
        return valid ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE Save(LPCOLESTR pszFileName, BOOL fRemember) override
    {
        StandinCall asked = StandinCallNamed("IPersistFile::Save");
        asked.pszFileName = AnsiName(pszFileName);
        asked.fRemember = fRemember;
        DWORD error;
        if (StandinStartCall(asked, (DWORD)E_FAIL, &error))
            return (HRESULT)error;
        std::string host;
        if (pszFileName == NULL || !MapWidePath(pszFileName, &host))
            return E_INVALIDARG;
        // Must precede fopen, because "wb" empties an existing file at once and host file modes do
        // not stop tests run as root.
        if (StandinIsReadOnly(host))
            return STG_E_ACCESSDENIED;
        FILE *file = fopen(host.c_str(), "wb");
        if (file == NULL)
            return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
        fprintf(file, "%s\r\ntarget=%s\r\ndescription=%s\r\n", LinkHeader,
                target.c_str(), description.c_str());
        // Working directory and arguments get a line only when set, while target and description
        // are written even if empty.
        if (!workingDirectory.empty())
            fprintf(file, "workdir=%s\r\n", workingDirectory.c_str());
        if (!arguments.empty())
            fprintf(file, "arguments=%s\r\n", arguments.c_str());
        // Buffered output may reach the disk only on closing, so a failed close is reported as a
        // write fault.
        return fclose(file) == 0 ? S_OK : HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
    }
};

}  // namespace

// Only sets the counters and frees nothing. Links should be released before it: one still alive
// would lower objectsAlive to -1 when it goes.
void StandinResetShellLink(void)
{
    initDepth = 0;
    initElsewhere = FALSE;
    objectsAlive = 0;
    unbalanced = 0;
}

int StandinComInitDepth(void)
{
    return initDepth;
}

int StandinComObjectsAlive(void)
{
    return objectsAlive;
}

int StandinComUnbalanced(void)
{
    return unbalanced;
}

HRESULT CoInitialize(LPVOID pvReserved)
{
    (void)pvReserved;  // reserved
    DWORD error;
    if (StandinStartCall(StandinCallNamed("CoInitialize"), (DWORD)E_OUTOFMEMORY, &error)) {
        // The thread's apartment exists already, in the other model.
        if ((HRESULT)error == RPC_E_CHANGED_MODE)
            initElsewhere = TRUE;
        return (HRESULT)error;
    }
    // The first call gives S_OK and nested ones S_FALSE; both are successes and each needs its own
    // CoUninitialize. A failed call returned earlier and left the depth alone.
    return ++initDepth == 1 ? S_OK : S_FALSE;
}

void CoUninitialize(void)
{
    StandinStartCall(StandinCallNamed("CoUninitialize"), 0, NULL);
    // The depth never drops below 0. After a CoInitialize that failed with RPC_E_CHANGED_MODE
    // nothing was added, so a CoUninitialize at depth 0 counts as unbalanced.
    if (initDepth == 0)
        unbalanced++;
    else
        initDepth--;
}

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext,
                         REFIID riid, LPVOID *ppv)
{
    StandinCall asked = StandinCallNamed("CoCreateInstance");
    asked.pUnkOuter = pUnkOuter;
    asked.dwClsContext = dwClsContext;
    DWORD error;
    // The result is held back until ppv has been checked and cleared, so a forced failure also
    // leaves the caller with a null pointer.
    BOOL failed = StandinStartCall(asked, (DWORD)REGDB_E_CLASSNOTREG, &error);
    if (ppv == NULL)
        return E_POINTER;
    *ppv = NULL;
    if (failed)
        return (HRESULT)error;
    // Tests one bit, so a mask that combines the in-process server with other contexts passes.
    if ((dwClsContext & CLSCTX_INPROC_SERVER) == 0)
        return REGDB_E_CLASSNOTREG;
    if (initDepth == 0 && !initElsewhere)
        return CO_E_NOTINITIALIZED;
    // A non-null outer object asks for aggregation, which ShellLink does not support.
    if (pUnkOuter != NULL)
        return E_INVALIDARG;
    if (!SameGuid(rclsid, CLSID_ShellLink))
        return REGDB_E_CLASSNOTREG;
    ShellLink *link = new ShellLink();
    HRESULT hr = link->Query(riid, ppv, FALSE);
    // Gives up the creator's reference. On success refs goes 1, 2, 1 and the caller owns the last
    // one; for an unknown interface it goes 1, 0 and the link is deleted here. Neither step is
    // recorded.
    link->Drop(FALSE);
    return hr;
}
