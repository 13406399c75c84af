// The tool machine with what only the stand-in can set: the module's own
// file name in the tool folder, the call log cleared, and the message boxes
// shown to read back.
#ifndef LQ_TESTS_STANDIN_TOOL_MACHINE_H
#define LQ_TESTS_STANDIN_TOOL_MACHINE_H

#include "tests/standin/standin_control.h"
#include "tests/support/tool_machine.h"

class StandinToolMachine : public ToolMachine {
protected:
    void SetUp() override
    {
        ToolMachine::SetUp();
        WriteFileBytes(InTool("lq_setup.exe").c_str(), "MZ");
        StandinSetModuleFileName(InTool("lq_setup.exe").c_str());
        StandinClearCallLog();
    }

    // The texts of the message boxes shown so far.
    std::string Messages()
    {
        std::string all;
        for (int i = 0; i < StandinMessageBoxCount(); i++)
            all += (i > 0 ? " | " : "") + std::string(StandinMessageBoxAt(i)->text);
        return all;
    }
};

#endif
