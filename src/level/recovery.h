// The emergency save: when the program ends through FatalError or a stop
// signal while a level with unsaved changes is loaded, that level is first
// written to a recovery file in the current directory: a one-level patch
// WAD named after the level, E1M1.R00, E1M1.R01, ... (never over an earlier
// one), which opens like any patch WAD (-pw E1M1.R00, then E 1 1).
//
// A full save with a rebuild is written when it can be: no allocation has
// failed, no save or rebuild was under way, every array can be read back
// and every reference is in range. Otherwise the five object arrays are
// written as they are, with empty SEGS, SSECTORS, NODES, REJECT and
// BLOCKMAP; the loader then marks the map changed, so that the next save
// rebuilds them. That second writer takes no memory at all (a static
// buffer, reads of swap files through it, plain system calls), and it is
// also what a failure inside the full attempt falls back to.
#pragma once
#include <cstdio>
#include <string>

// Makes FatalError call EmergencySave before it releases anything, and
// makes SIGTERM, SIGHUP and SIGINT end the program through FatalError at
// its next input poll (platform/signals.h).
void InstallEmergencySave();

enum RecoveryOutcome {
  RecoveryNotNeeded,   // no level, or nothing unsaved
  RecoveryFull,        // written with rebuilt nodes
  RecoveryObjectsOnly, // the five object arrays, the derived entries empty
  RecoveryFailed,      // nothing could be written (the message says why)
};

// Writes the recovery file, prints where it is (or why there is none) to
// `out` and logs it. After a file was written, LevelChanged is cleared: the
// changes are safe, and a second call writes no second file. A call made
// while a full attempt is under way (a fatal error inside the rebuild)
// writes the object arrays at once instead; any other nested call does
// nothing.
RecoveryOutcome EmergencySave(FILE* out);
// The name of the file the last EmergencySave wrote ("" when none).
const std::string& LastRecoveryFileName();

// Removes what a kill left in the state directory where recovery files go
// when the current directory cannot take them (platform/files.h), at the
// start of the program.
void RemoveStrayRecoveryTemporaries();
