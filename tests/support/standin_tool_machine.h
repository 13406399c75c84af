// The tool machine with what only the stand-in can set and tell: the
// module's own file name in the tool folder, the record of calls cleared,
// and what the program showed and asked, read from that record.
#ifndef LQ_TESTS_STANDIN_TOOL_MACHINE_H
#define LQ_TESTS_STANDIN_TOOL_MACHINE_H

#include <vector>

#include "tests/standin/standin_control.h"
#include "tests/support/tool_machine.h"

class StandinToolMachine : public ToolMachine {
protected:
    void SetUp() override
    {
        ToolMachine::SetUp();
        WriteFileBytes(InTool("lq_setup.exe").c_str(), "MZ");
        StandinSetModuleFileName(InTool("lq_setup.exe").c_str());
        StandinClearAsked();
    }

    // The calls named name on the record, in the order made; a call that a
    // test made fail only when failedToo.
    static std::vector<StandinCall> Recorded(LPCSTR name, BOOL failedToo)
    {
        std::vector<StandinCall> found;
        for (int i = 0; i < StandinAskedCount(); i++) {
            const StandinCall *call = StandinAskedAt(i);
            if (call->name == name && (failedToo || !call->failed))
                found.push_back(*call);
        }
        return found;
    }

    // The message boxes shown so far: those that did not fail.
    static std::vector<StandinCall> MessageBoxesShown()
    {
        return Recorded("MessageBoxA", FALSE);
    }

    // Their texts, told apart by " | ".
    static std::string Messages()
    {
        std::vector<StandinCall> shown = MessageBoxesShown();
        std::string all;
        for (size_t i = 0; i < shown.size(); i++)
            all += (i > 0 ? " | " : "") + shown[i].lpText;
        return all;
    }
};

#endif
