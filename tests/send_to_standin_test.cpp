// The Send To shortcut when the registry, the file system or COM fail it.
#include "tests/support/standin_tool_machine.h"

namespace {

// Drives SyncSendToCheck, ApplySendToShortcut and CreateShortcut through failures injected with
// StandinFailCall, then checks the result, the outcome flags, the box and the link on disk. A
// fault is set just before the call it should hit, and looped cases start from ResetMachine so
// that nothing carries over. The last test injects no fault and reads the recorded COM call
// instead.
class SendToStandinOnly : public StandinToolMachine {};

TEST_F(SendToStandinOnly, AFolderThatCannotBeReadIsNotTakenForNone)
{
    const char *const calls[] = { "RegOpenKeyExA", "RegQueryValueExA" };
    for (const char *call : calls) {
        ResetMachine();
        MakeShortcut("C:\\LORVIQ3.WSF");
        Tick(IDC_SENDTO, BST_CHECKED);
        StandinFailCall(call, 1, ERROR_ACCESS_DENIED);
        PassOutcome seen = {};
        EXPECT_EQ(0, SyncSendToCheck(dialog, IDC_SENDTO, SendToValueName, &seen)) << call;
        // A result of 0 also covers having no Send To folder at all; only unseen tells the two
        // apart.
        EXPECT_EQ((int)UNSEEN_SHORTCUT, seen.unseen) << call;
        EXPECT_EQ((UINT)BST_CHECKED, Box(IDC_SENDTO)) << call;

        Tick(IDC_SENDTO, BST_UNCHECKED);
        // The first fault was used up by the sync, so the apply needs its own.
        StandinFailCall(call, 1, ERROR_ACCESS_DENIED);
        PassOutcome outcome = {};
        // Clearing the box returns 0 even when the delete works, so writeFailed is what shows the
        // failure here.
        EXPECT_EQ(0, ApplySendToShortcut(dialog, IDC_SENDTO, SendToValueName, &outcome));
        EXPECT_TRUE(outcome.writeFailed) << call << ": the shortcut could not be removed";
        EXPECT_TRUE(PathFileExistsA(LinkPath().c_str())) << call;
    }
}


TEST_F(SendToStandinOnly, AScriptThatCannotBeLookedAtLeavesTheShortcutAlone)
{
    // Not the same as no script: the choice stays, nothing is saved, and
    // the pass is told it could not be carried out.
    const DWORD errors[] = { ERROR_ACCESS_DENIED, ERROR_NOT_READY, ERROR_BAD_NETPATH };
    for (DWORD error : errors) {
        ResetMachine();
        MakeShortcut("C:\\LORVIQ3.WSF");
        std::string before = ReadFileBytes(LinkPath().c_str());
        Tick(IDC_SENDTO);
        // With the box ticked, the first attribute query is the one for the script.
        StandinFailCall("GetFileAttributesA", 1, error);
        PassOutcome outcome = {};
        EXPECT_EQ(0, ApplySendToShortcut(dialog, IDC_SENDTO, SendToValueName, &outcome)) << error;
        EXPECT_TRUE(outcome.writeFailed) << error;
        EXPECT_FALSE(outcome.notFound) << error;
        EXPECT_EQ((UINT)BST_CHECKED, Box(IDC_SENDTO)) << error;
        // Comparing bytes also catches a link that was rewritten, which an existence check would
        // miss.
        EXPECT_EQ(Printable(before), Printable(ReadFileBytes(LinkPath().c_str()))) << error;
    }
}


TEST_F(SendToStandinOnly, EveryFailedComStepSavesNothingAndStaysBalanced)
{
    const struct {
        const char *call;
        DWORD error;
        int result;
    } cases[] = {
        { "CoInitialize", (DWORD)E_OUTOFMEMORY, 0 },
        // COM already running in the other model still makes the link.
        { "CoInitialize", (DWORD)RPC_E_CHANGED_MODE, 1 },
        { "CoCreateInstance", 0, 0 },
        { "IUnknown::QueryInterface", 0, 0 },
        { "IShellLinkA::SetPath", 0, 0 },
        { "IShellLinkA::SetDescription", 0, 0 },
        { "MultiByteToWideChar", 0, 0 },
        { "IPersistFile::Save", 0, 0 },
    };
    for (const auto &c : cases) {
        ResetMachine();
        StandinFailCall(c.call, 1, c.error);
        EXPECT_EQ(c.result, CreateShortcut(LinkPath().c_str(), ShortcutDescription,
                                           "C:\\LORVIQ3.WSF")) << c.call;
        EXPECT_EQ(c.result == 1, PathFileExistsA(LinkPath().c_str())) << c.call;
        // A CoInitialize that failed, RPC_E_CHANGED_MODE included, must not be paired with
        // CoUninitialize; one that succeeded must be.
        EXPECT_EQ(0, StandinComInitDepth()) << c.call;
        EXPECT_EQ(0, StandinComUnbalanced()) << c.call << ": CoUninitialize without CoInitialize";
        // When QueryInterface or a later step fails, the link object already exists and still has
        // to be released.
        EXPECT_EQ(0, StandinComObjectsAlive()) << c.call;
    }
}


TEST_F(SendToStandinOnly, ACallersApartmentIsLeftAsItWas)
{
    ASSERT_EQ(S_OK, CoInitialize(NULL));
    EXPECT_EQ(1, CreateShortcut(LinkPath().c_str(), ShortcutDescription, "C:\\LORVIQ3.WSF"));
    // The depth goes from 1 to 2 and back to 1; 0 would mean the caller's own initialization had
    // been undone.
    EXPECT_EQ(1, StandinComInitDepth());
    CoUninitialize();
}

TEST_F(SendToStandinOnly, ADriveRootGetsItsBackslashAndOneMore)
{
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
    // Without the script the tick would be dropped and SetPath never reached.
    WriteFileBytes("C:\\LORVIQ3.WSF", "");
    Tick(IDC_SENDTO);
    PassOutcome outcome = {};
    EXPECT_EQ(1, ApplySendToShortcut(dialog, IDC_SENDTO, SendToValueName, &outcome));
    // The recorded argument is checked because the saved link holds the path with a single
    // backslash.
    std::vector<StandinCall> setPath = Recorded("IShellLinkA::SetPath", FALSE);
    ASSERT_EQ(1u, setPath.size());
    EXPECT_EQ("C:\\\\LORVIQ3.WSF", setPath[0].pszFile);
}

TEST_F(SendToStandinOnly, AnAliasThatLeadsElsewhereIsNotTheTarget)
{
    // Windows may give an 8.3 form that names another folder (Wine does
    // for a name that ends in a space): the target keeps the long form of
    // a current directory whose name is not ASCII, and never names the
    // other folder.
    StandinSetCodePage(932);
    const std::string scripts = InRoot("Scripts");
    const std::string soft = scripts + "\\\x83\x5C\x83\x74\x83\x67";  // ソフト
    MakeFolders(soft.c_str());
    MakeFolders((scripts + "\\OTHER").c_str());
    WriteFileBytes((soft + "\\LORVIQ3.WSF").c_str(), "");
    WriteFileBytes((scripts + "\\OTHER\\LORVIQ3.WSF").c_str(), "");
    StandinSetShortName(soft.c_str(), "OTHER");
    ASSERT_TRUE(SetCurrentDirectoryA(soft.c_str()));
    Tick(IDC_SENDTO);
    PassOutcome outcome = {};
    EXPECT_EQ(1, ApplySendToShortcut(dialog, IDC_SENDTO, SendToValueName, &outcome));
    EXPECT_EQ(Printable(soft + "\\LORVIQ3.WSF"), Printable(ReadShellLink(LinkPath().c_str()).target));
}

}  // namespace
