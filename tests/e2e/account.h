// What the end-to-end driver may touch in the account it runs in: its own
// working folder, which it makes and marks, what its scenarios make, and
// the record of the two folder values they redirect. The account's own
// Lorvi-Q set-up is never the driver's to delete: a run refuses to start
// where there is one. Under Wine the programs' own settings
// (HKCU\Software\Wine\AppDefaults) count as the account's too.
#ifndef LQ_TESTS_E2E_ACCOUNT_H
#define LQ_TESTS_E2E_ACCOUNT_H

#include <string>

#include "tests/e2e/e2e.h"

// Whether the driver is the only one running on this machine: it holds a
// named mutex from here until it ends, however it ends. FALSE with why in
// detail when another driver holds it.
BOOL OnlyDriverRunning(char *detail, int size);

// The working folder TestRoot: made here when missing, with the driver's
// mark in it and an access list that lets only this account (and the
// system and administrators) in; taken as the driver's when it is a folder
// of this account's with that mark, from a run before. Anything else is
// refused, and nothing in it is touched: a link or junction, a file, a
// folder another account owns, a folder without the mark. FALSE with what
// is wrong in detail.
BOOL ClaimTestRoot(char *detail, int size);
// Programs started from the working folder that still run, as a list for
// the reader; FALSE when none does.
BOOL FindProgramsInTestRoot(char *found, int size);
// Everything in the working folder but the mark goes (a run's fixtures);
// a link met there is removed as a link. What cannot be removed ends the
// run.
void ClearTestRoot(void);
// The working folder goes, mark and all, unless it was found from a run
// before and this run only refused (onlyMadeNow).
void ReleaseTestRoot(BOOL onlyMadeNow);

// The account's own Lorvi-Q set-up, as a list for the reader ("the
// context-menu entry HKCU\...; the Send To shortcut ..."): either
// context-menu key, the shortcut, a data folder that holds anything, and a
// folder value or a record of them that is not the driver's. What a run
// before left that is provably the driver's is no set-up: a context-menu
// entry that holds exactly what the tool writes, its page in the working
// folder, the shortcut that points into the working folder, the file a
// scenario puts where the data folder goes, the script one puts in C:\,
// a folder value that points where a scenario points it, with the
// driver's record of the account's own, and under Wine the load orders a
// scenario gives. (An empty data
// folder the tool left is no set-up either; it is made again by
// LeaveAccountAsFound, as is one the record says a run before found.)
// FALSE when there is none. Changes nothing.
BOOL FindAccountSetUp(char *found, int size);
// What kinds of the account's own the last FindAccountSetUp found, as
// SET_UP_ bits, each with a remedy of its own.
enum SetUpKinds {
    SET_UP_LORVI_Q = 1,        // context-menu entries, shortcut, data folder
    SET_UP_APP_DATA = 2,       // User Shell Folders AppData redirected, no record
    SET_UP_SEND_TO = 4,        // Shell Folders SendTo redirected, no record
    SET_UP_RECORD = 8,         // HKCU\Software\lq e2e not written by the driver
    SET_UP_WINE_SETTINGS = 16, // under Wine, AppDefaults of the tool or the control
};
int AccountSetUpFound(void);
// Removes what FindAccountSetUp found a run before left: the folder values
// put back first, the record last. What cannot be undone ends the run.
void UndoEarlierRun(void);

// Every scenario starts from a user who never ran the tool: the two
// context-menu keys, the Send To shortcut and the data folder go (and under
// Wine the programs' DLL load orders), and the script a scenario puts in
// C:\; ResetUser clears the working folder too. What cannot be removed
// ends the run.
void ResetAccount(void);
void ResetUser(void);
// What the driver found of the account and removed for its run goes back:
// the empty data folder the tool leaves after an undo.
void LeaveAccountAsFound(void);

// The user's folders that scenarios redirect (the application-data folder,
// the Send To folder) are recorded under HKCU\Software\lq e2e before each
// scenario, so that a run cut short is undone by the next one: the record
// is there from the start of a scenario until what it set up is removed
// and the folders are back (and after a scenario kept for a look).
// PutBackUserFolders names as a step each value the scenario left changed;
// a value that cannot be put back ends the run and keeps the record.
void RecordUserFolders(void);
void PutBackUserFolders(void);
void ForgetUserFolders(void);

// Wine's settings for one program, by its file name, under HKCU: where a
// scenario gives a program a DLL load order of its own. The programs given
// one: the tool, then the DLL-planting scenario's control.
std::string WineProgramKey(LPCSTR program);
extern const char *const LoadOrderPrograms[2];

// Under Wine only, LQ_E2E_SEAM names facts to take as Windows would give
// them where Wine cannot ("elevated", "no-short-names", "foreign-owner"
// for a system-owned working folder, "other-account-owner" for one of
// another account of this machine, "share:<path>" for a share a scenario
// names),
// and scenarios to fail on purpose ("fail:<scenario>"), so that the
// refusals and verdicts they lead to can be tested. A seam can only make a
// check fail, never pass.
BOOL Seam(LPCSTR fact);
// The text after prefix of the first seam that starts with it.
BOOL SeamWith(LPCSTR prefix, char *rest, int size);

#endif
