// `velpsite backup DEST`: a copy of the site in the current directory, made while its stations
// run, that a station can start from as it would from the site itself.
//
// Each file is copied the way its writers leave it whole:
// - a register tape (a file ending in the Tape Suffix, .TAP or .XXX) without a lock, since a
//   station holds its tape for its whole run: its records up to its line end, and the unused
//   records of a new tape after them to its length, so a line a station writes meanwhile is
//   either in the copy whole or not at all. The current tape (stat.dat's) is read while
//   stat.dat is held, as every writer of a tape line holds it;
// - stat.dat, the table files and the tab files under their locks, as an updater takes them,
//   each released once read (a file another program holds is waited for a few seconds);
// - a journal beside a tape (*.JNL) under its lock, in whole records of the size its header
//   gives;
// - a SQLite database (velp.db, the one velpsync pushes into by default, or any other file
//   that begins as one) through SQLite's online backup, so a push writing it meanwhile leaves
//   the copy before or after each of its transactions; the log and journal SQLite keeps
//   beside it (-wal, -shm, -journal) are read through it, never copied raw;
// - every other file (the screens, the products, the operators, the printers' spool files,
//   the redo records a stopped step left) byte for byte, with its mode.
// A check number that moves on while the copy is made (a check closed, a tab paid) makes the
// copy again, so no tab's lines are both in the copied tab and on the copied tape, nor in
// neither. The copy is assembled beside DEST and renamed to it once all of it is on disk.
//
// A Tape Path outside the site directory, and the shared tables of drive G when it is mapped,
// are copied into DEST/D/... and DEST/G/... by their drive letter, for a restore to map again.
#ifndef VELP_SITETOOLS_BACKUP_H_
#define VELP_SITETOOLS_BACKUP_H_

#include <chrono>

#include "sitetools/commands.h"

namespace velp::sitetools {

// How long a file another program holds locked is waited for before the backup gives up.
inline constexpr std::chrono::seconds kLockWait{3};
// Copies made before the backup gives up on stations that keep closing checks.
inline constexpr int kBackupTries = 5;

int RunBackup(const Args& args);

}  // namespace velp::sitetools

#endif  // VELP_SITETOOLS_BACKUP_H_
