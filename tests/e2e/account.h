// What the end-to-end driver may touch in the account it runs in: its own
// working folder, which it makes and marks, and what its scenarios make.
// The account's own Lorvi-Q set-up is never the driver's to delete: a run
// refuses to start where there is one.
#ifndef LQ_TESTS_E2E_ACCOUNT_H
#define LQ_TESTS_E2E_ACCOUNT_H

#include "tests/e2e/e2e.h"

// The working folder TestRoot: made here when missing, with the driver's
// mark in it and an access list that lets only this account (and the
// system and administrators) in; taken as the driver's when it is a folder
// of this account's with that mark, from a run before. Anything else is
// refused, and nothing in it is touched: a link or junction, a file, a
// folder another account owns, a folder without the mark. FALSE with what
// is wrong in detail.
BOOL ClaimTestRoot(char *detail, int size);
// Everything in the working folder but the mark goes (a run's fixtures);
// a link met there is removed as a link. What cannot be removed ends the
// run.
void ClearTestRoot(void);
// The working folder goes, mark and all.
void ReleaseTestRoot(void);

// The account's own Lorvi-Q set-up, as a list for the reader ("the
// context-menu entry HKCU\...; the Send To shortcut ..."): either
// context-menu key, the shortcut, or a data folder that holds anything (an
// empty one the tool left is no set-up; it is made again by
// LeaveAccountAsFound). FALSE when there is none.
BOOL FindAccountSetUp(char *found, int size);

// Every scenario starts from a user who never ran the tool: the two
// context-menu keys, the Send To shortcut and the data folder go (and under
// Wine the programs' DLL load orders); ResetUser clears the working folder
// too. What cannot be removed ends the run.
void ResetAccount(void);
void ResetUser(void);
// What the driver found of the account and removed for its run goes back:
// the empty data folder the tool leaves after an undo.
void LeaveAccountAsFound(void);

// Under Wine only, LQ_E2E_SEAM names facts to take as Windows would give
// them where Wine cannot ("elevated", "no-short-names", "foreign-owner"),
// so that the refusals they lead to can be tested. A seam can only make a
// check fail, never pass.
BOOL Seam(LPCSTR fact);

#endif
