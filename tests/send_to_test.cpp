#include "tests/tool_machine.h"
