// The program's entry point on the stand-in: the DLL search it narrows
// before anything else, on a Windows that has SetDefaultDllDirectories and
// on one that lacks it (Windows 7 without KB2533623), then the dialog, or
// the refusal of another code page, and the exit code.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/standin/standin_control.h"
#include "tests/support/expected_texts.h"
#include "tests/support/printable.h"
#include "ui/settings_dialog.h"

// ui/main.cpp's entry point, where the process starts.
extern "C" void WINAPI WinMainCRTStartup(void);

namespace {

// A flag or a resource id in hex, as the lines below spell it.
std::string Hex(ULONG_PTR value)
{
    char text[32];
    snprintf(text, sizeof text, "0x%lx", (unsigned long)value);
    return text;
}

class Entry : public ::testing::Test {
protected:
    HMODULE program = NULL;
    HMODULE kernel32 = NULL;

    void SetUp() override
    {
        StandinReset();
        StandinSetCodePage(932);
        StandinSetModuleFileName("C:\\tool\\lq_setup.exe");
        program = GetModuleHandleA(NULL);
        kernel32 = GetModuleHandleA("kernel32.dll");
        StandinClearAsked();
    }
    void TearDown() override { StandinCleanup(); }

    std::string Module(HMODULE module) const
    {
        if (module == NULL)
            return "NULL";
        return module == program ? "the program" : module == kernel32 ? "kernel32.dll" : "another module";
    }

    // One recorded call as a line: its name and the arguments that matter
    // here, " failed" where a test made it fail.
    std::string Describe(const StandinCall &c) const
    {
        std::string line = c.name;
        if (c.name == "GetModuleHandleA")
            line += "(\"" + Printable(c.lpModuleName) + "\")";
        else if (c.name == "GetProcAddress")
            line += "(" + Module(c.hModule) + ", \"" + Printable(c.lpProcName) + "\")";
        else if (c.name == "SetDefaultDllDirectories")
            line += "(" + Hex(c.DirectoryFlags) + ")";
        else if (c.name == "SetDllDirectoryA")
            line += "(\"" + Printable(c.lpPathName) + "\")";
        else if (c.name == "GetSystemDirectoryA")
            line += "(uSize " + std::to_string(c.uSize) + ")";
        else if (c.name == "LoadLibraryExA")
            line += "(\"" + Printable(c.lpLibFileName) + "\", " + (c.hFile == NULL ? "NULL" : "a file") +
                    ", " + Hex(c.dwFlags) + ")";
        else if (c.name == "DialogBoxParamA")
            line += "(" + Module(c.hInstance) + ", " + Hex((ULONG_PTR)c.lpTemplateName) + ", " +
                    (c.hWndParent == NULL ? "no owner" : "an owner") + ", " +
                    (c.lpDialogFunc == SettingsDlgProc ? "SettingsDlgProc" : "another procedure") + ")";
        else if (c.name == "ExitProcess")
            line += "(" + std::to_string(c.uExitCode) + ")";
        return line + (c.failed ? " failed" : "");
    }

    // The calls of the DLL search, the dialog or the refusal, and the
    // exit, in the order made; not the path joins' own, nor
    // GetCommandLineA, which a compiler may make before or after the
    // GetModuleHandleA it is an argument beside.
    std::vector<std::string> Calls() const
    {
        static const char *const names[] = {
            "GetModuleHandleA", "GetProcAddress", "SetDefaultDllDirectories", "SetDllDirectoryA",
            "GetSystemDirectoryA", "LoadLibraryExA", "DialogBoxParamA", "MessageBoxW", "ExitProcess",
        };
        std::vector<std::string> lines;
        for (int i = 0; i < StandinAskedCount(); i++) {
            for (const char *name : names) {
                if (StandinAskedAt(i)->name == name)
                    lines.push_back(Describe(*StandinAskedAt(i)));
            }
        }
        return lines;
    }
};

// The lines of Entry::Describe that the rows are made of.
const std::string Kernel32 = "GetModuleHandleA(\"kernel32.dll\")";
const std::string LookUp = "GetProcAddress(kernel32.dll, \"SetDefaultDllDirectories\")";
const std::string SearchSystem32 = "SetDefaultDllDirectories(0x800)";
const std::string NoCurrentDirectory = "SetDllDirectoryA(\"\")";
const std::string SystemFolder = "GetSystemDirectoryA(uSize 260)";
const std::string Failed = " failed";

// The Windows 7 branch's loads, each DLL of the list by its full path in
// folder; the one at failing (from 1) made to fail.
std::vector<std::string> Preloads(const std::string &folder, int failing)
{
    std::vector<std::string> lines;
    int n = 0;
    for (const char *dll : ExpectedPreloadedDlls) {
        n++;
        // 0x8: LOAD_WITH_ALTERED_SEARCH_PATH.
        lines.push_back("LoadLibraryExA(\"" + Printable(folder + "\\" + dll) + "\", NULL, 0x8)" +
                        (n == failing ? Failed : ""));
    }
    return lines;
}

TEST_F(Entry, DllSearchIsNarrowedFirstThenTheDialogRunsAndTheExitCodeIsZero)
{
    const std::string folder = "C:\\Windows\\system32";
    const std::string longFolder = "C:\\" + std::string(MAX_PATH - 3, 's');  // MAX_PATH characters
    const std::string start = "GetModuleHandleA(\"\")";  // NULL, the program: the record keeps ""
    const std::string dialog = "DialogBoxParamA(the program, " + Hex(IDD_SETTINGS) +
                               ", no owner, SettingsDlgProc)";
    const std::vector<std::string> run = { start, dialog, "ExitProcess(0)" };
    const std::vector<std::string> preloads = Preloads(folder, 0);
    const std::vector<std::string> none;

    const std::vector<std::string> lacking = { Kernel32, LookUp + Failed, NoCurrentDirectory, SystemFolder };
    const std::vector<std::string> refusal = { start, "MessageBoxW", "ExitProcess(0)" };

    const struct {
        const char *scenario;
        BOOL windows7;     // GetProcAddress does not find SetDefaultDllDirectories
        const char *fail;  // a call made to fail besides, NULL for none
        int occurrence;
        std::string systemFolder;
        UINT codePage;
        std::vector<std::string> search;  // the DLL search's calls before the loads
        std::vector<std::string> loads;
        std::vector<std::string> then;  // what follows the search
    } cases[] = {
        { "the call found and succeeding: nothing else", FALSE, NULL, 0, folder, 932,
          { Kernel32, LookUp, SearchSystem32 }, none, run },
        { "the call missing", TRUE, NULL, 0, folder, 932, lacking, preloads, run },
        { "the call failing", FALSE, "SetDefaultDllDirectories", 1, folder, 932,
          { Kernel32, LookUp, SearchSystem32 + Failed, NoCurrentDirectory, SystemFolder }, preloads, run },
        { "kernel32.dll not found: no call to find", FALSE, "GetModuleHandleA", 1, folder, 932,
          { Kernel32 + Failed, "GetProcAddress(NULL, \"SetDefaultDllDirectories\")", NoCurrentDirectory,
            SystemFolder },
          preloads, run },
        { "another system folder", TRUE, NULL, 0, "D:\\WINNT\\System32", 932, lacking,
          Preloads("D:\\WINNT\\System32", 0), run },
        { "a DLL that does not load: the rest still do", TRUE, "LoadLibraryExA", 3, folder, 932, lacking,
          Preloads(folder, 3), run },
        { "no system folder: nothing loaded", TRUE, "GetSystemDirectoryA", 1, folder, 932,
          { Kernel32, LookUp + Failed, NoCurrentDirectory, SystemFolder + Failed }, none, run },
        { "a system folder of MAX_PATH characters: nothing loaded", TRUE, NULL, 0, longFolder, 932, lacking,
          none, run },
        { "the dialog failing: still 0", FALSE, "DialogBoxParamA", 1, folder, 932,
          { Kernel32, LookUp, SearchSystem32 }, none, { start, dialog + Failed, "ExitProcess(0)" } },
        { "code page 1252: the refusal, no dialog", FALSE, NULL, 0, folder, 1252,
          { Kernel32, LookUp, SearchSystem32 }, none, refusal },
        { "code page 1252 on Windows 7", TRUE, NULL, 0, folder, 1252, lacking, preloads, refusal },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scenario);
        StandinClearAsked();
        StandinClearFaults();
        StandinSetCodePage(c.codePage);
        StandinSetSystemDirectory(c.systemFolder.c_str());
        if (c.windows7)
            StandinFailCall("GetProcAddress", 1, 0);
        if (c.fail != NULL)
            StandinFailCall(c.fail, c.occurrence, 0);
        hInst = NULL;

        WinMainCRTStartup();

        std::vector<std::string> expected = c.search;
        expected.insert(expected.end(), c.loads.begin(), c.loads.end());
        expected.insert(expected.end(), c.then.begin(), c.then.end());
        EXPECT_EQ(expected, Calls());
        EXPECT_EQ(program, hInst) << "the instance the dialog loads its icon from";
    }
}

}  // namespace
