// Folder names the ANSI code page cannot hold: each folder the tool takes
// from Windows is used only where its ANSI name is exact, else through its
// 8.3 name, and where neither can be said nothing points at it.
#include "tests/support/standin_tool_machine.h"

#include <string.h>

#include <vector>

namespace {

enum Folder { TOOL_FOLDER, CURRENT_DIRECTORY, APP_DATA, SEND_TO };
// Where each kind of folder is made, and the name of the folder at the
// tool's reach that the best fit of a name may lead to instead.
const char *const Parents[] = { "C:\\t", "C:\\Scripts", "C:\\Users", "C:\\Users\\user" };

// Which name the tool must end up using.
enum Form { LONG_FORM, SHORT_FORM, NO_FORM };

struct NameCase {
    const char *name;
    Folder folder;
    const WCHAR *wideName;  // the folder's name, in the parent above
    const char *ansiName;   // its exact ANSI form (code page 932), or NULL
    const char *shortName;  // its 8.3 alias, or NULL
    Form form;
    const char *failing;    // a call failed through the pass, or NULL
};

// Longer in code page 932 than MAX_PATH bytes allow beside its parent (two
// bytes for each of 125 kanji), though its UTF-16 form fits.
const std::u16string LongKanji(125, u'\u753B');

const NameCase Cases[] = {
    // ソフト: the code page holds it, with a trail byte 0x5C; nothing changes.
    { "tool folder ソフト", TOOL_FOLDER, u"\u30BD\u30D5\u30C8", "\x83\x5c\x83\x74\x83\x67", "SOFT~1", LONG_FORM, NULL },
    { "current directory ソフト", CURRENT_DIRECTORY, u"\u30BD\u30D5\u30C8", "\x83\x5c\x83\x74\x83\x67", "SOFT~1", LONG_FORM, NULL },
    { "profile ソフト", APP_DATA, u"\u30BD\u30D5\u30C8", "\x83\x5c\x83\x74\x83\x67", "SOFT~1", LONG_FORM, NULL },
    { "Send To ソフト", SEND_TO, u"\u30BD\u30D5\u30C8", "\x83\x5c\x83\x74\x83\x67", "SOFT~1", LONG_FORM, NULL },
    // Best fit onto another product folder: x\..\..\Lorvi-Q is C:\Lorvi-Q.
    { "tool folder x\\u00A5..\\u00A5..\\u00A5Lorvi-Q", TOOL_FOLDER, u"x\u00A5..\u00A5..\u00A5Lorvi-Q", NULL, "X_~1", SHORT_FORM, NULL },
    // Best fit onto another folder of the same parent, and onto '?'.
    { "tool folder Jos\\u00E9", TOOL_FOLDER, u"Jos\u00E9", NULL, "JOS~1", SHORT_FORM, NULL },
    { "current directory in Hangul", CURRENT_DIRECTORY, u"\uD55C\uAE00", NULL, "HANGUL~1", SHORT_FORM, NULL },
    { "profile Jos\\u00E9", APP_DATA, u"Jos\u00E9", NULL, "JOS~1", SHORT_FORM, NULL },
    { "Send To with an emoji", SEND_TO, u"SendTo\U0001F4E8", NULL, "SENDTO~1", SHORT_FORM, NULL },
    // No 8.3 name either: nothing may point at the folder.
    { "tool folder Jos\\u00E9, no 8.3 name", TOOL_FOLDER, u"Jos\u00E9", NULL, NULL, NO_FORM, NULL },
    { "current directory in Hangul, no 8.3 name", CURRENT_DIRECTORY, u"\uD55C\uAE00", NULL, NULL, NO_FORM, NULL },
    { "profile Jos\\u00E9, no 8.3 name", APP_DATA, u"Jos\u00E9", NULL, NULL, NO_FORM, NULL },
    { "Send To with an emoji, no 8.3 name", SEND_TO, u"SendTo\U0001F4E8", NULL, NULL, NO_FORM, NULL },
    // A name that ends in a space, beside the folder Windows' path rules
    // make of it ("sp"), which holds pages too.
    { "tool folder \"sp \"", TOOL_FOLDER, u"sp ", "sp ", "SP~1", LONG_FORM, NULL },
    { "current directory \"sp \"", CURRENT_DIRECTORY, u"sp ", "sp ", "SP~1", LONG_FORM, NULL },
    { "profile \"sp \"", APP_DATA, u"sp ", "sp ", "SP~1", LONG_FORM, NULL },
    { "Send To \"sp \"", SEND_TO, u"sp ", "sp ", "SP~1", LONG_FORM, NULL },
    // ... and one the code page cannot hold either, used through its 8.3 form.
    { "current directory \"Jos\\u00E9 \"", CURRENT_DIRECTORY, u"Jos\u00E9 ", NULL, "JOS~2", SHORT_FORM, NULL },
    { "Send To \"Jos\\u00E9 \"", SEND_TO, u"Jos\u00E9 ", NULL, "JOS~2", SHORT_FORM, NULL },
    // Too long for MAX_PATH bytes in the code page: the 8.3 form serves.
    { "tool folder of 125 kanji", TOOL_FOLDER, LongKanji.c_str(), NULL, "GA~1", SHORT_FORM, NULL },
    { "current directory of 125 kanji", CURRENT_DIRECTORY, LongKanji.c_str(), NULL, "GA~1", SHORT_FORM, NULL },
    { "profile of 125 kanji", APP_DATA, LongKanji.c_str(), NULL, "GA~1", SHORT_FORM, NULL },
    { "Send To of 125 kanji", SEND_TO, LongKanji.c_str(), NULL, "GA~1", SHORT_FORM, NULL },
    // Windows gives no 8.3 form, or none that leads back: as without one.
    { "tool folder Jos\\u00E9, GetShortPathNameW failing", TOOL_FOLDER, u"Jos\u00E9", NULL, "JOS~1", NO_FORM, "GetShortPathNameW" },
    { "current directory in Hangul, GetShortPathNameW failing", CURRENT_DIRECTORY, u"\uD55C\uAE00", NULL, "HANGUL~1", NO_FORM, "GetShortPathNameW" },
    { "profile Jos\\u00E9, GetShortPathNameW failing", APP_DATA, u"Jos\u00E9", NULL, "JOS~1", NO_FORM, "GetShortPathNameW" },
    { "Send To with an emoji, GetShortPathNameW failing", SEND_TO, u"SendTo\U0001F4E8", NULL, "SENDTO~1", NO_FORM, "GetShortPathNameW" },
    { "tool folder ソフト, GetLongPathNameW failing", TOOL_FOLDER, u"\u30BD\u30D5\u30C8", "\x83\x5c\x83\x74\x83\x67", "SOFT~1", NO_FORM, "GetLongPathNameW" },
    { "Send To of 125 kanji, GetLongPathNameW failing", SEND_TO, LongKanji.c_str(), NULL, "GA~1", NO_FORM, "GetLongPathNameW" },
    // The shortcut's target goes through the 8.3 form of a name that is not
    // ASCII, so that every code page reads it; without one that leads back,
    // through the long form.
    { "current directory ソフト, no 8.3 name", CURRENT_DIRECTORY, u"\u30BD\u30D5\u30C8", "\x83\x5c\x83\x74\x83\x67", NULL, LONG_FORM, NULL },
};

// Folders with the product's pages where a best fit leads: the one the
// yen signs climb to, and "Jose" beside "José"; and where Windows' path
// rules lead from a name that ends in a space, in each parent.
const char *const Decoys[] = { "C:\\Lorvi-Q", "C:\\t\\Jose", "C:\\t\\sp", "C:\\Scripts\\sp",
                               "C:\\Users\\sp", "C:\\Users\\user\\sp" };
// Every byte that is not ASCII.
const std::string HighBytes = [] {
    std::string bytes;
    for (int b = 0x80; b <= 0xFF; b++)
        bytes += (char)b;
    return bytes;
}();

// "José" beside "José ", which the code page cannot hold either.
const WCHAR WideDecoy[] = u"Jos\u00E9";

class NamesStandinOnly : public StandinToolMachine {
protected:
    std::string wideFolder;  // UTF-8, for the messages
    std::string reachable;   // the folder as the tool must name it
    std::string shortPath;   // the folder through its 8.3 alias
    BOOL wideDecoy;          // "José" made beside the case's folder

    // Makes the case's folder and gives it to the tool as its kind of
    // folder; the other folders stay the fixture's.
    void Prepare(const NameCase &c)
    {
        ResetMachine();
        StandinSetCodePage(932);
        StandinSetBestFit(u'\u00A5', "\\");
        StandinSetBestFit(u'\u00E9', "e");
        for (LPCSTR decoy : Decoys)
            MakeProductFolder(decoy, ALL_PRODUCT_FILES);

        std::string parent = Parents[c.folder];
        MakeFolders(parent.c_str());
        wideDecoy = std::u16string(c.wideName) == u"Jos\u00E9 ";
        if (wideDecoy) {
            StandinMakeFolderW(parent.c_str(), WideDecoy, "JOS~1");
            MakeProductFolder((parent + "\\JOS~1").c_str(), ALL_PRODUCT_FILES);
        }
        // Made through an alias, which a case without one then loses.
        const char *alias = c.shortName ? c.shortName : "NOSHORT~1";
        StandinMakeFolderW(parent.c_str(), c.wideName, alias);
        std::string made = parent + "\\" + alias;
        shortPath = made;
        reachable = c.form == LONG_FORM ? parent + "\\" + c.ansiName
                                        : c.form == SHORT_FORM ? made : "";
        std::u16string wideParent(parent.begin(), parent.end());
        std::u16string wide = wideParent + u"\\" + c.wideName;

        switch (c.folder) {
        case TOOL_FOLDER:
            MakeProductFolder(made.c_str(), ALL_PRODUCT_FILES);
            WriteFileBytes(JoinForTest(made, "lq_setup.exe").c_str(), "MZ");
            StandinSetModuleFileNameW((wide + u"\\lq_setup.exe").c_str());
            break;
        case CURRENT_DIRECTORY:
            MakeProductFolder(made.c_str(), ALL_PRODUCT_FILES);
            StandinSetCurrentDirectoryW(wide.c_str());
            break;
        case APP_DATA:
            StandinSetAppDataFolderW(wide.c_str());
            break;
        case SEND_TO: {
            HKEY key;
            ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, ShellFoldersKey, 0,
                                                   KEY_SET_VALUE, &key));
            ASSERT_EQ(ERROR_SUCCESS,
                      RegSetValueExW(key, u"SendTo", 0, REG_SZ, (const BYTE *)wide.c_str(),
                                     (DWORD)((wide.size() + 1) * sizeof(WCHAR))));
            RegCloseKey(key);
            break;
        }
        }
        if (c.shortName == NULL)
            StandinStripShortName(made.c_str());
        for (int box : { IDC_VIEW_IMAGE, IDC_LIST_IMAGES, IDC_SENDTO })
            Tick(box);
        StandinClearAsked();
        if (c.failing != NULL)
            StandinFailCall(c.failing, 0, 0);
    }

    // What lies in a decoy folder now and did not before.
    std::vector<std::string> NewInDecoys(const StandinMachineState &before,
                                         const StandinMachineState &after)
    {
        std::vector<std::string> found;
        for (const auto &item : after) {
            if (before.count(item.first) != 0)
                continue;
            for (const char *decoy : Decoys) {
                std::string host = std::string("file ") + decoy + "\\";
                if (item.first.compare(0, host.size(), host) == 0)
                    found.push_back(item.first);
            }
            // How the stand-in keeps "José" on the host.
            if (wideDecoy && item.first.find("\\<004a006f007300e9>\\") != std::string::npos)
                found.push_back(item.first);
        }
        return found;
    }

    // A call given a buffer that a failed call left poisoned (U+BDBD in
    // UTF-8): the failure went unseen.
    static std::string PoisonRead()
    {
        const std::string poison = "\xEB\xB6\xBD";
        for (int i = 0; i < StandinAskedCount(); i++) {
            const StandinCall *c = StandinAskedAt(i);
            if (c->lpWideCharStr.find(poison) != std::string::npos ||
                c->lpszLongPath.find(poison) != std::string::npos)
                return c->name;
        }
        return "";
    }

    // The ANSI path the pass opened path.js at, or "" when it opened none.
    std::string ScriptOpened()
    {
        for (int i = 0; i < StandinAskedCount(); i++) {
            if (StandinAskedAt(i)->name == "fopen")
                return StandinAskedAt(i)->filename;
        }
        return "";
    }

    std::string Entry(int row)
    {
        return StoredRegValue(MenuEntryTable[row].keyPath, NULL).data;
    }
};

TEST_F(NamesStandinOnly, EachFolderIsUsedByTheNameThatIsExactlyIt)
{
    for (const NameCase &c : Cases) {
        Prepare(c);
        SCOPED_TRACE(c.name);
        StandinMachineState before = StandinSnapshot();
        EXPECT_EQ(1, ApplySettings(dialog, 1)) << "never the not-found message";
        StandinMachineState after = StandinSnapshot();
        ASSERT_EQ(1u, MessageBoxesShown().size()) << Messages();
        EXPECT_EQ(Printable(c.form == NO_FORM ? PartialFailureMessage : SuccessMessage),
                  Printable(MessageBoxesShown()[0].lpText));

        // Nothing lands in a folder a best fit or a path rule leads to, and
        // no buffer a failed call left is read.
        for (const std::string &found : NewInDecoys(before, after))
            ADD_FAILURE() << "new in a decoy: " << found;
        EXPECT_EQ("", PoisonRead()) << "reads what a failed call left";

        switch (c.folder) {
        case TOOL_FOLDER:
            if (c.form == NO_FORM) {
                EXPECT_FALSE(RegKeyExists(MenuEntryTable[0].keyPath));
                EXPECT_FALSE(RegKeyExists(MenuEntryTable[1].keyPath));
                EXPECT_EQ("", ScriptOpened());
            } else {
                const std::string shortFolder = shortPath;
                EXPECT_EQ(Printable(JoinForTest(shortFolder, "lorviq.htm") + '\0'),
                          Printable(Entry(0)));
                EXPECT_EQ(Printable(JoinForTest(shortFolder, "lorviq2.htm") + '\0'),
                          Printable(Entry(1)));
                EXPECT_EQ(Printable(JoinForTest(reachable, "path.js")), Printable(ScriptOpened()));
                EXPECT_EQ(Printable(StandinScriptLine),
                          Printable(ReadFileBytes(JoinForTest(reachable, "path.js").c_str())));
            }
            break;
        case CURRENT_DIRECTORY:
            if (c.form == NO_FORM) {
                EXPECT_FALSE(IsFile(LinkPath().c_str()));
            } else {
                // A long name that is not ASCII is named through the 8.3
                // alias where it has one that leads back.
                BOOL ascii = c.ansiName != NULL &&
                             std::string(c.ansiName).find_first_of(HighBytes) == std::string::npos;
                BOOL throughAlias = c.form == SHORT_FORM ||
                                    (!ascii && c.shortName != NULL && c.failing == NULL);
                EXPECT_EQ(Printable(JoinForTest(throughAlias ? shortPath : reachable, "LORVIQ3.WSF")),
                          Printable(ReadShellLink(LinkPath().c_str()).target));
            }
            break;
        case APP_DATA:
            if (c.form == NO_FORM) {
                EXPECT_EQ("", ScriptOpened());
                for (const auto &item : after) {
                    EXPECT_TRUE(before.count(item.first) ||
                                item.first.find("lorviq") == std::string::npos)
                        << "new " << item.first;
                }
            } else {
                // The trail byte of ソフト stays single; the separators double.
                std::string name = c.form == LONG_FORM ? c.ansiName : c.shortName;
                EXPECT_EQ(Printable("var datpath = \"C:\\\\Users\\\\" + name +
                                    "\\\\lorviq\\\\filter.dat\";\r\n"),
                          Printable(ReadFileBytes(InTool("path.js").c_str())));
                EXPECT_TRUE(IsFolder(JoinForTest(reachable, "lorviq").c_str()));
            }
            break;
        case SEND_TO:
            if (c.form == NO_FORM) {
                for (const auto &item : after) {
                    EXPECT_TRUE(before.count(item.first) ||
                                item.first.find(ShortcutFileName) == std::string::npos)
                        << "new " << item.first;
                }
            } else {
                LinkRead link = ReadShellLink(JoinForTest(reachable, ShortcutFileName).c_str());
                EXPECT_TRUE(link.loaded);
                EXPECT_EQ(Printable(InTool("LORVIQ3.WSF")), Printable(link.target));
            }
            break;
        }

        // Opening the dialog over the same folders says nothing and keeps
        // OK: the pages are there.
        dialog = StandinCreateDialog();
        StandinClearAsked();
        LoadSettings(dialog);
        EXPECT_EQ(0u, MessageBoxesShown().size()) << Messages();
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
    }
}

// A tool folder the code page cannot name leaves what was registered from
// elsewhere as it was: neither rewritten nor removed.
TEST_F(NamesStandinOnly, AnUnnamableToolFolderTouchesNoEntry)
{
    Prepare(Cases[9]);
    ASSERT_EQ(TOOL_FOLDER, Cases[9].folder);
    ASSERT_EQ(NO_FORM, Cases[9].form);
    const std::string old = "C:\\OLD\\lorviq.htm";
    WriteRegValue(MenuEntryTable[0].keyPath, NULL, REG_SZ, std::string(old.c_str(), old.size() + 1));
    WriteRegValue(MenuEntryTable[1].keyPath, NULL, REG_SZ, std::string(old.c_str(), old.size() + 1));
    Tick(IDC_LIST_IMAGES, BST_UNCHECKED);
    ApplySettings(dialog, 1);
    EXPECT_EQ(Printable(old + '\0'), Printable(Entry(0)));
    EXPECT_TRUE(RegKeyExists(MenuEntryTable[1].keyPath)) << "not removed";
}

// The check asks for the code page's exact form: no best fit, and whether
// the default character was used.
TEST_F(NamesStandinOnly, TheCheckAsksForNoBestFit)
{
    Prepare(Cases[4]);
    ApplySettings(dialog, 1);
    int conversions = 0;
    for (int i = 0; i < StandinAskedCount(); i++) {
        const StandinCall *c = StandinAskedAt(i);
        if (c->name != "WideCharToMultiByte")
            continue;
        conversions++;
        EXPECT_EQ((UINT)CP_ACP, c->CodePage);
        EXPECT_EQ((DWORD)WC_NO_BEST_FIT_CHARS, c->dwFlags);
        EXPECT_EQ(-1, c->cchWideChar);
        EXPECT_EQ(MAX_PATH, c->cbMultiByte);
        EXPECT_EQ(nullptr, c->lpDefaultChar);
        EXPECT_NE(nullptr, c->lpUsedDefaultChar);
    }
    // Four folders, and the tool folder's 8.3 form twice more: for path.js
    // and for the entries.
    EXPECT_EQ(6, conversions);
    for (LPCSTR call : { "GetModuleFileNameW", "GetCurrentDirectoryW", "SHGetSpecialFolderPathW",
                         "RegQueryValueExW" }) {
        int seen = 0;
        for (int i = 0; i < StandinAskedCount(); i++) {
            const StandinCall *c = StandinAskedAt(i);
            if (c->name != call)
                continue;
            seen++;
            if (c->name == "RegQueryValueExW") {
                EXPECT_EQ(std::string(SendToValueName), c->lpValueName);
                EXPECT_EQ((DWORD)(MAX_PATH * sizeof(WCHAR)), c->cbData);
            } else if (c->name == "SHGetSpecialFolderPathW") {
                EXPECT_EQ(CSIDL_APPDATA, c->csidl);
                EXPECT_FALSE(c->fCreate);
            } else {
                EXPECT_EQ((DWORD)MAX_PATH, c->nSize + c->nBufferLength + c->cchBuffer) << call;
            }
        }
        EXPECT_EQ(1, seen) << call;
    }
}

}  // namespace
