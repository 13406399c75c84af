// The end-to-end scenarios: each one a user's steps with the real tool,
// from a user who never ran it, and what the platform shows afterwards.
#ifndef LQ_TESTS_E2E_SCENARIOS_H
#define LQ_TESTS_E2E_SCENARIOS_H

struct Scenario {
    const char *name;
    void (*run)(void);
};

extern const Scenario Scenarios[];
extern const int ScenarioCount;

// The reader of the shortcut that the shortcut scenario starts: the driver
// itself in a copy whose manifest asks en-US's code page, given
// "--read-shortcut LINK ARGUMENT REPORT". Reads LINK's target through the
// ANSI link object, starts LINK through the shell with ARGUMENT, and
// writes what it met to REPORT. Returns the exit code.
int ReadShortcutAsAnotherProgram(void);

#endif
