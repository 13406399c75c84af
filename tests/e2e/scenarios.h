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

#endif
