// Saving the level as a one-level patch WAD.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes the level under the name of LevelEntry into a new patch WAD and
// merges it into the master directory. The file is written under a
// temporary name beside the target and takes the target's name only once
// it is complete, so a save that fails or is refused leaves whatever was
// there before untouched.
// True when the file was written. False when the save was refused (the
// level too large for the format; a target that is not a regular file or
// that the user may not write) or failed (the file could not be created,
// written, closed or renamed, or the entries to copy could not be read):
// the target is then untouched, no temporary file is left, the level and
// its change flags are as they were, and the reason has been shown in a
// notice (shell/notices.h: standard error without a screen) and written to
// the log. The question whether to rebuild, asked when the map changed and
// expert mode is off, goes through the same hooks. The file
// name stays the caller's: the master directory keeps a copy of its own.
bool SaveLevel(const char* fileName);

// The ten data entries of the level in memory as a save with a rebuild
// writes them (THINGS, LINEDEFS, SIDEDEFS, VERTEXES with the split vertexes,
// SEGS, SSECTORS, NODES, SECTORS, REJECT, BLOCKMAP), without asking
// anything and without touching any file or the change flags. False, with
// the reason, when the format cannot hold the rebuilt level.
// With checkFault, the rebuilt nodes are checked as a save checks them
// (CheckRebuiltNodes); the notice text is left there, empty when valid.
// With notices, what the user is to be told of a level that the classic
// entries could not hold whole is left there, one line each (none for a
// level of the classic sizes): its nodes written in the extended form
// (level/xnodes.h), its BLOCKMAP left empty (BlockmapNotMadeNotice).
bool RebuildLevelEntries(std::vector<uint8_t> entries[10], const char** refusal,
                         std::string* checkFault = nullptr, std::vector<std::string>* notices = nullptr);

// Why a level cannot be rebuilt at all: the builder's output cannot be
// numbered even in the extended form.
constexpr const char* NodeBuilderOverflowText =
    "This level needs more than 65535 vertexes.";
// "The BLOCKMAP could not be made: the level is too large for one."
// The level is written all the same, its nodes rebuilt and its BLOCKMAP
// empty (the limit-removing engines then make their own).
std::string BlockmapNotMadeNotice();

// The check every rebuild of a save runs on its SEGS, SSECTORS and NODES
// (level/bspcheck.h), with the split vertexes still in memory. Empty when
// they pass; otherwise the notice "The nodes of E1M1 fail a check at node
// 12: the level may not play correctly.", the first fault written to the
// log in full.
std::string CheckRebuiltNodes(const std::vector<uint8_t>& segs, const std::vector<uint8_t>& ssectors,
                              const std::vector<uint8_t>& nodes);

// Whether the level's SEGS, SSECTORS and NODES, copied as they were loaded
// (sources: the ten entries after the level's marker, in the standard
// order), would point past the tables saved with them: a seg past the
// `vertexes` or `linedefs`, a subsector past the segs, a node past the
// subsectors or nodes. What the first such reference is ("seg 12 refers to
// vertex 1400 of 1392"), or empty when they all fit. A save that would copy
// them rebuilds them instead.
struct MasterEntry;
std::string CopiedNodesDangle(MasterEntry* const sources[10], int32_t vertexes, int32_t linedefs);

// While SaveLevel or RebuildLevelEntries runs: the number of the level's
// own vertexes (the node builder appends its split vertexes after them);
// -1 otherwise. An emergency save during a save writes only these.
int32_t LevelVertexesDuringSave();
