// The end-to-end driver's fixtures: the product folders the scenarios set
// up in the working folder, and the folders they name in the account.
#ifndef LQ_TESTS_E2E_FIXTURES_H
#define LQ_TESTS_E2E_FIXTURES_H

#include "tests/e2e/e2e.h"
#include "tests/support/machine.h"

// A folder under TestRoot.
void TestFolder(LPSTR path, LPCSTR name);
// MakeProductFolder (tests/support/machine.h) with lq_setup.exe copied in too.
void MakeToolFolder(LPCSTR folder, int files);
// The 8.3 form of folder, which the context-menu entries hold.
void ShortForm(LPCSTR folder, LPSTR shortFolder);
// The shortcut's target for the tool started in currentDirectory (through
// its 8.3 form where its name is not plain ASCII).
void ScriptTarget(LPCSTR currentDirectory, LPSTR target);

// Names folder as the Send To folder, for a scenario that needs another.
void SetSendToFolder(LPCSTR folder);
// Whether path names no host but this machine (a local path, or a share of
// 127.0.0.1 or localhost). A scenario names no other: a host's name would
// be looked up on the network, and whoever answered could be sent the
// account's credentials.
BOOL OnThisMachine(LPCSTR path);
// The Send To folder a scenario names on a share that is not there, on the
// machine's own loopback address.
extern const char UnreachableSendTo[];
// The file a scenario puts where the data folder belongs: found there by a
// later run, these bytes say it is the driver's.
extern const char FileInDataFolderPlace[];
// The script drive_root_current_directory puts in C:\ where it may, and
// its bytes: found there by a later run (one cut short, or ended at a
// fixture, before the scenario removed it), they say it is the driver's.
// A script there with other bytes is someone's own.
extern const char DriveRootScript[];
extern const char DriveRootScriptText[];

#endif
