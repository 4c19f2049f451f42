// Level saving. The five editable kinds are written from memory; the five
// derived entries are rebuilt, or copied byte for byte from the entries the
// level was loaded from, found by walking the master directory on from the
// level marker in the standard entry order.
#include "level/save.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "level/blockmap.h"
#include "level/bspcheck.h"
#include "level/level.h"
#include "level/nodes.h"
#include "level/records.h"
#include "level/reject.h"
#include "level/xnodes.h"
#include "platform/files.h"
#include "services/notices.h"
#include "services/settings.h"
#include "services/shell.h"
#include "wad/bytes.h"
#include "wad/memory.h"
#include "wad/swap.h"
#include "wad/utilities.h"
#include "wad/wadfile.h"

namespace {

constexpr int EntryCount = 11;
enum DataEntry { Things, LineDefs, SideDefs, Vertexes, Segs, SSectors, Nodes, Sectors, Reject, Blockmap };

// The temporary file the level is being written to; it takes the target's
// name only once it is complete.
FILE* SaveStream = nullptr;
// The WAD file the last copied entry came from, to name it when its data
// cannot be read.
const char* CopySource = nullptr;

void PutName(std::vector<uint8_t>& out, const char* name) {
  for (int i = 0; i < 8; i++) out.push_back(static_cast<uint8_t>(name[i]));
}

int32_t WriteBytes(FILE* out, const std::vector<uint8_t>& bytes) {
  if (!bytes.empty()) PutBytes(out, bytes.data(), static_cast<int32_t>(bytes.size()));
  return static_cast<int32_t>(bytes.size());
}

// The object tables as their entries hold them (level/records.h).
template <typename Record>
std::vector<uint8_t> TableBytes(ObjectKind kind, const Record* const& table, const int32_t& count) {
  RequireObjects(kind);
  return EncodeRecords(table, count);
}
template <typename Record> int32_t WriteTable(ObjectKind kind, const Record* const& table, const int32_t& count) {
  return WriteBytes(SaveStream, TableBytes(kind, table, count));
}

int32_t WriteThings() { return WriteTable(KindThing, ThingTable, ThingCount); }
int32_t WriteLineDefs() { return WriteTable(KindLineDef, LineDefTable, LineDefCount); }
int32_t WriteSideDefs() { return WriteTable(KindSideDef, SideDefTable, SideDefCount); }
int32_t WriteVertexes() { return WriteTable(KindVertex, VertexTable, VertexCount); }
int32_t WriteSectors() { return WriteTable(KindSector, SectorTable, SectorCount); }

int32_t CopyEntry(const MasterEntry* entry) {
  CopySource = entry->wadfile->fileName;
  WadSeek(entry->wadfile, entry->dir.start);
  TransferBytes(SaveStream, entry->wadfile->stream, entry->dir.size);
  return entry->dir.size;
}

// The entries the level was loaded from: the ten that follow its marker in
// the master directory. One that is missing (the marker is the last entry)
// or carries another name (the next level begins) is left out, so that
// another level's data is never copied.
void FindSourceEntries(MasterEntry* sources[10]) {
  MasterEntry* cursor = LevelEntry ? LevelEntry->next : nullptr;
  for (int i = 0; i < 10; i++) {
    sources[i] = (cursor && EntryNameEquals(cursor->dir.name, LevelEntryNames[i])) ? cursor : nullptr;
    if (cursor) cursor = cursor->next;
  }
}

bool DerivedEntriesPresent(MasterEntry* const sources[10]) {
  for (int i : {Vertexes, Segs, SSectors, Nodes, Reject, Blockmap})
    if (!sources[i]) return false;
  return true;
}

void RecomputeBounds() {
  RequireObjects(KindVertex);
  SetBoundsFromVertexes();
}

// The split vertexes belong to the saved file only.
void DropSplitVertexes(int32_t count) {
  if (VertexCount <= count) return;
  RequireObjects(KindVertex);
  VertexCount = count;
  VertexTable = static_cast<Vertex*>(FarRealloc(VertexTable, (count > 0 ? count : 1) * sizeof(Vertex)));
}

// The rebuilt SEGS, SSECTORS and NODES of the level in memory (split
// vertexes included, before they are dropped): the save checks the tree
// before it writes it.
// Where the segs cannot be numbered in the classic entries, the tree goes
// into NODES in the extended form, SEGS and SSECTORS stay empty, and the
// split vertexes go with the tree, not into VERTEXES.
void CaptureNodeEntries(std::vector<uint8_t>& segs, std::vector<uint8_t>& ssectors, std::vector<uint8_t>& nodes,
                        bool extended, int32_t levelVertexes) {
  if (extended) {
    segs.clear();
    ssectors.clear();
    nodes = ExtendedNodeBytes(levelVertexes);
    return;
  }
  segs = SegBytes();
  ssectors = SSectorBytes();
  nodes = NodeTreeBytes();
}

// The notices of a save or rebuild, shown as two lines where the text
// parts at its first ": ". One that follows another of the same save
// (`follows`) takes that one off the screen first: nothing is redrawn
// between them.
void NotifyNotice(const std::string& notice, bool follows) {
  size_t cut = notice.find(": ");
  WriteLog("\t%s\n", notice.c_str());
  if (follows) ClearNotice();
  if (cut == std::string::npos) Notify(notice.c_str(), "");
  else Notify(notice.substr(0, cut + 1).c_str(), notice.substr(cut + 2).c_str());
}

// The bytes of an entry of a WAD file; false when they cannot be read.
bool ReadEntryBytes(const MasterEntry* entry, std::vector<uint8_t>& bytes) {
  bytes.assign(static_cast<size_t>(entry->dir.size > 0 ? entry->dir.size : 0), 0);
  FILE* in = entry->wadfile->stream;
  return std::fseek(in, entry->dir.start, SEEK_SET) == 0 &&
         std::fread(bytes.data(), 1, bytes.size(), in) == bytes.size();
}

}  // namespace

std::string CopiedNodesDangle(MasterEntry* const sources[10], int32_t vertexes, int32_t linedefs) {
  std::vector<uint8_t> segs, ssectors, nodes;
  if (!ReadEntryBytes(sources[Segs], segs) || !ReadEntryBytes(sources[SSectors], ssectors) ||
      !ReadEntryBytes(sources[Nodes], nodes))
    return std::string();   // the copy fails the same way, and says so
  auto word = [](const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(LoadInt16(&b[at])); };
  char why[160];
  const size_t segCount = segs.size() / 12, ssectorCount = ssectors.size() / 4, nodeCount = nodes.size() / 28;
  for (size_t i = 0; i < segCount; i++) {
    const size_t at = i * 12;
    for (size_t field : {size_t(0), size_t(2)}) {
      if (word(segs, at + field) < vertexes) continue;
      std::snprintf(why, sizeof why, "seg %zu refers to vertex %u of %d", i, word(segs, at + field),
                    static_cast<int>(vertexes));
      return why;
    }
    if (word(segs, at + 6) >= linedefs) {
      std::snprintf(why, sizeof why, "seg %zu refers to linedef %u of %d", i, word(segs, at + 6),
                    static_cast<int>(linedefs));
      return why;
    }
  }
  for (size_t i = 0; i < ssectorCount; i++) {
    if (size_t(word(ssectors, i * 4)) + word(ssectors, i * 4 + 2) <= segCount) continue;
    std::snprintf(why, sizeof why, "subsector %zu refers to segs past the %zu", i, segCount);
    return why;
  }
  for (size_t i = 0; i < nodeCount; i++) {
    for (size_t side : {size_t(24), size_t(26)}) {
      const uint16_t child = word(nodes, i * 28 + side);
      const bool leaf = child & 0x8000;
      if (leaf ? (child & 0x7fff) < ssectorCount : child < nodeCount) continue;
      std::snprintf(why, sizeof why, "node %zu refers to %s %u of %zu", i, leaf ? "subsector" : "node",
                    unsigned(child & (leaf ? 0x7fff : 0xffff)), leaf ? ssectorCount : nodeCount);
      return why;
    }
  }
  return std::string();
}

namespace {

std::string LevelNameOf(const MasterEntry* entry) {
  char name[9] = {};
  std::memcpy(name, entry->dir.name, 8);
  return name;
}

}  // namespace

std::string CheckRebuiltNodes(const std::vector<uint8_t>& segs, const std::vector<uint8_t>& ssectors,
                              const std::vector<uint8_t>& nodes) {
  std::vector<std::string> problems = CheckBspEntries(segs, ssectors, nodes);
  if (problems.empty()) return std::string();
  std::string level = LevelEntry ? LevelNameOf(LevelEntry) : "the level";
  WriteLog("\tThe nodes of %s fail a check: %s\n", level.c_str(), problems[0].c_str());
  return RebuiltNodesNotice(level, problems);
}

namespace {

void ShowProgressScreen() {
  ClearForProgress();
  ShowProgressBox(0, "Rebuilding the NODES...");
}

// What a save that ends without a file puts back: the level exactly as it
// was before (the split vertexes were no edit; the bounds were recomputed).
struct LevelBeforeSave {
  int32_t vertexCount;
  int16_t levelChanged, mapChanged;
  int16_t minX, minY, maxX, maxY;
};

int32_t VertexesOfLevelInSave = -1;

// Marks a save or rebuild as under way for as long as it lives, however
// it ends (a fatal error in tests throws through it).
struct SaveUnderWay {
  int32_t outer;
  SaveUnderWay() : outer(VertexesOfLevelInSave) {
    if (outer < 0) VertexesOfLevelInSave = VertexCount;
  }
  ~SaveUnderWay() { VertexesOfLevelInSave = outer; }
  SaveUnderWay(const SaveUnderWay&) = delete;
  SaveUnderWay& operator=(const SaveUnderWay&) = delete;
};

LevelBeforeSave RememberLevel() {
  return {VertexCount, LevelChanged, MapChanged, BoundsMinX, BoundsMinY, BoundsMaxX, BoundsMaxY};
}

// A save that is refused or fails changes nothing: the temporary file goes,
// the target keeps what it held, the level is put back, and the user is
// told why (on the screen in the editor, on standard error in text mode,
// and in the log).
// The level as it was before a save or a rebuild: the builder's output
// released, the split vertexes dropped, the bounds and flags restored.
void PutLevelBack(const LevelBeforeSave& before) {
  SaveStream = nullptr;
  ReleaseNodeBuilderOutput();
  DropSplitVertexes(before.vertexCount);
  LevelChanged = before.levelChanged;
  MapChanged = before.mapChanged;
  BoundsMinX = before.minX;
  BoundsMinY = before.minY;
  BoundsMaxX = before.maxX;
  BoundsMaxY = before.maxY;
}

bool AbandonSave(SafeOutput& output, const LevelBeforeSave& before, const std::string& line1,
                 const std::string& line2) {
  AbandonSafeOutput(output);
  PutLevelBack(before);
  WriteLog("\t%s %s\n", line1.c_str(), line2.c_str());
  Notify(line1.c_str(), line2.c_str());
  return false;
}

// A level the file format cannot hold is not saved at all.
bool RefuseSave(SafeOutput& output, const LevelBeforeSave& before, const char* reason) {
  return AbandonSave(output, before, reason, "Nothing was saved.");
}

// The file could not be written, with the system's reason.
bool SaveFailed(SafeOutput& output, const LevelBeforeSave& before, const char* fileName,
                const std::string& reason) {
  return AbandonSave(output, before, "Could not save \"" + std::string(fileName) + "\":",
                     reason + ". Nothing was saved.");
}

std::string ReasonOf(OutputStatus status, int error) {
  switch (status) {
    case OutputNotRegular: return "It is not a regular file";
    case OutputNotWritable: return "You may not write to it";
    default: return std::strerror(error ? error : EIO);
  }
}

std::string ReasonOf(const CollectedFailure& failure) {
  if (!failure.reading) return std::strerror(failure.error ? failure.error : EIO);
  std::string source = CopySource ? CopySource : "the source file";
  if (failure.error == 0) return "The data to copy from \"" + source + "\" ends early";
  return "Could not read \"" + source + "\" (" + std::strerror(failure.error) + ")";
}

}  // namespace

bool SaveLevel(const char* fileName) {
  char busy[120];   // as much of the name as the line holds
  std::snprintf(busy, sizeof busy, "Saving data to \"%s\"...", fileName);
  ShowBusy(busy);
  WriteLog(": Saving data to \"%s\"...\n", fileName);
  if (!LevelEntry) FatalError("BUG: there is no level to save");
  SaveUnderWay underWay;
  const LevelBeforeSave before = RememberLevel();

  // Written beside the target and renamed over it when complete, and
  // nothing that goes wrong on the way ends the program: the user keeps the
  // level in the editor and the old file on disk, and may save elsewhere.
  SafeOutput output;
  OutputStatus opened = BeginSafeOutput(output, fileName, "wb");
  if (opened != OutputOk) return SaveFailed(output, before, fileName, ReasonOf(opened, errno));
  // A file of several names that an open WAD is (a backup moved aside by
  // the editor is one more name of it) is replaced, not written through:
  // the master directory still reads the other entries from its bytes.
  for (WadFile* wad = WadFileList; wad && output.throughLinks; wad = wad->next)
    if (SameFile(wad->fileName, output.target.c_str())) output.throughLinks = false;
  CollectOutputFailures collecting;
  auto failed = [] { return OutputFailureSoFar().failed; };
  auto writeFailure = [&] { return SaveFailed(output, before, fileName, ReasonOf(OutputFailureSoFar())); };
  SaveStream = output.stream;
  CopySource = nullptr;
  FILE* out = SaveStream;
  std::vector<uint8_t> header;
  header.insert(header.end(), {'P', 'W', 'A', 'D'});
  AppendInt32(header, EntryCount);
  AppendInt32(header, 0);
  WriteBytes(out, header);

  MasterEntry* sources[10];
  FindSourceEntries(sources);
  bool mountable = true;
  for (MasterEntry* e : sources) mountable = mountable && e;
  // A level that no WAD held (made with Create) is added to the master
  // directory whole.
  if (LevelEntry == NewLevelMarker) mountable = true;
  int32_t sizes[10] = {};

  sizes[Things] = WriteThings();
  RecomputeBounds();
  if (failed()) return writeFailure();

  bool rebuild = false;
  if (MapChanged)
    rebuild = expert || AskUser("Do you want to rebuild the NODES, SEGS, SSECTORS, REJECT and BLOCKMAP?",
                                "WARNING: You won't be able to use your level if you don't do this...");
  if (!rebuild && !DerivedEntriesPresent(sources)) {
    // Nothing to copy them from: the only sound file is a rebuilt one.
    WriteLog("\tThe level's NODES, SEGS, SSECTORS, REJECT or BLOCKMAP are missing: rebuilding them.\n");
    rebuild = true;
  }
  if (!rebuild) {
    // Copied entries that refer past the tables written with them (objects
    // were deleted or renumbered) would make a level no engine can load.
    RequireObjects(KindVertex, KindLineDef);
    const int32_t vertexes = MapChanged ? VertexCount : sources[Vertexes]->dir.size / VertexRecordSize;
    // Vertexes renumbered at loading (unused ones dropped before used
    // ones) leave every copied seg naming another vertex than it did.
    const std::string dangling = LoadRenumberedVertexes ? "the vertexes were renumbered when it was loaded"
                                                        : CopiedNodesDangle(sources, vertexes, LineDefCount);
    if (!dangling.empty()) {
      WriteLog("\tThe old nodes do not fit the level (%s): rebuilding them.\n", dangling.c_str());
      Notify(("The old NODES no longer fit the level (" + dangling + "):").c_str(),
             "they are rebuilt. Your objects are saved as they are.");
      rebuild = true;
    }
  }
  // A level too large for a BLOCKMAP is saved all the same, with its
  // nodes: only the BLOCKMAP is left empty, and the user is told.
  const bool blockmapMade = !rebuild || BlockmapFits();
  bool extended = false, faultShown = false;
  if (rebuild) {
    ShowProgressScreen();
    BuildNodes(CreateInitialSegs());
    SetProgressMeter(0, 1.0f);
    if (NodeBuilderOverflowed())
      return RefuseSave(output, before, NodeBuilderOverflowText);
    extended = ExtendedNodesNeeded();
  }

  sizes[LineDefs] = WriteLineDefs();
  sizes[SideDefs] = WriteSideDefs();
  if (extended) {
    RequireObjects(KindVertex);
    sizes[Vertexes] = WriteBytes(out, EncodeRecords(VertexTable, before.vertexCount));
  } else if (MapChanged || rebuild) {
    sizes[Vertexes] = WriteVertexes();
  } else {
    RequireObjects(0);
    sizes[Vertexes] = CopyEntry(sources[Vertexes]);
  }
  if (rebuild) {
    // Checked before they are written, and written whatever the check
    // finds: the user's level comes first, and the notice says what to
    // look at.
    std::vector<uint8_t> segs, ssectors, nodes;
    CaptureNodeEntries(segs, ssectors, nodes, extended, before.vertexCount);
    // Once a write has failed the writers skip everything (the save is
    // lost anyway), and what they captured is no tree to check.
    std::string fault = failed() ? std::string() : CheckRebuiltNodes(segs, ssectors, nodes);
    if (!fault.empty()) {
      size_t cut = fault.rfind(": ");   // two lines: the fault, then what it means
      Notify(fault.substr(0, cut + 1).c_str(), fault.substr(cut + 2).c_str());
      faultShown = true;
    }
    sizes[Segs] = WriteBytes(out, segs);
    sizes[SSectors] = WriteBytes(out, ssectors);
    sizes[Nodes] = WriteBytes(out, nodes);
  } else {
    sizes[Segs] = CopyEntry(sources[Segs]);
    sizes[SSectors] = CopyEntry(sources[SSectors]);
    sizes[Nodes] = CopyEntry(sources[Nodes]);
  }
  sizes[Sectors] = WriteSectors();
  if (failed()) return writeFailure();
  sizes[Reject] = rebuild ? BuildReject(out) : CopyEntry(sources[Reject]);
  sizes[Blockmap] = !rebuild ? CopyEntry(sources[Blockmap]) : blockmapMade ? BuildBlockmap(out) : 0;
  if (rebuild && !failed()) {
    if (extended) NotifyNotice(ExtendedNodesNotice(), faultShown);
    if (!blockmapMade) NotifyNotice(BlockmapNotMadeNotice(), faultShown || extended);
  }

  std::vector<uint8_t> directory;
  int32_t position = 12;
  AppendInt32(directory, position);
  AppendInt32(directory, 0);
  PutName(directory, LevelEntry->dir.name);
  for (int i = 0; i < 10; i++) {
    char name[8] = {};
    std::memcpy(name, LevelEntryNames[i], std::strlen(LevelEntryNames[i]));
    AppendInt32(directory, position);
    AppendInt32(directory, sizes[i]);
    PutName(directory, name);
    position += sizes[i];
  }
  WriteBytes(out, directory);
  std::vector<uint8_t> offset;
  AppendInt32(offset, position);
  if (!failed() && SeekOutput(out, 8, SEEK_SET) != 0) OutputFailure(false);
  WriteBytes(out, offset);
  if (failed()) return writeFailure();
  SaveStream = nullptr;
  if (!FinishSafeOutput(output)) return SaveFailed(output, before, fileName, DescribeOutputFailure(output, errno));

  ReleaseNodeBuilderOutput();
  DropSplitVertexes(before.vertexCount);
  LevelChanged = 0;
  if (rebuild) MapChanged = 0;
  // The file's nodes are the level's own now, numbered as it is.
  if (rebuild) LoadRenumberedVertexes = 0;
  RequireObjects(0);
  if (!mountable) {
    // The merge would find the master directory's marker without the ten
    // entries to replace and reject the file; the file is complete anyway.
    WriteLog("\tThe level's entries are not all in the master directory: \"%s\" is not merged.\n", fileName);
    return true;
  }
  // The caller's buffer is the caller's to release.
  MountPatchWadCopyingName(fileName);
  ReleaseUnusedWads();
  // A new level's marker is in the master directory now.
  if (LevelEntry && LevelEntry == NewLevelMarker) {
    char name[9] = {};
    std::memcpy(name, LevelEntry->dir.name, 8);
    if (MasterEntry* found = FindMasterEntry(MasterDirectory, name)) LevelEntry = found;
  }
  return true;
}

int32_t LevelVertexesDuringSave() { return VertexesOfLevelInSave; }

std::string BlockmapNotMadeNotice() { return "The BLOCKMAP could not be made: the level is too large for one."; }

bool RebuildLevelEntries(std::vector<uint8_t> entries[10], const char** refusal, std::string* checkFault,
                         std::vector<std::string>* notices) {
  if (!LevelEntry) FatalError("BUG: there is no level to rebuild");
  SaveUnderWay underWay;
  const LevelBeforeSave before = RememberLevel();
  *refusal = nullptr;
  // Whatever happens, the level is left as it was: the split vertexes go
  // and the bounds and flags come back.
  auto putBack = [&] { PutLevelBack(before); };
  // The tables are encoded as a save encodes them; REJECT and BLOCKMAP are
  // written into a stream in memory of their own, because their writers
  // stream and the BLOCKMAP seeks back to fill in its offsets; what is
  // written is then exactly what a save with a rebuild writes into its
  // file. One at a time, so that only one entry is ever held twice.
  auto capture = [&](int entry, auto write) {
    char* bytes = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&bytes, &size);
    if (!stream) FatalError("error writing to file");
    SaveStream = stream;
    const int32_t written = write(stream);
    SaveStream = nullptr;
    const bool closed = std::fclose(stream) == 0;
    if (closed) entries[entry].assign(bytes, bytes + std::min(size, static_cast<size_t>(written)));
    std::free(bytes);
    if (!closed || entries[entry].size() != static_cast<size_t>(written)) FatalError("error writing to file");
  };
  auto giveUp = [&](const char* reason) {
    putBack();
    *refusal = reason;
    return false;
  };
  entries[Things] = TableBytes(KindThing, ThingTable, ThingCount);
  RecomputeBounds();
  // The lists are collected once: the rebuild changes neither the linedefs
  // nor the bounds (the split vertexes are not part of the map).
  const BlockmapGrid grid = BlockmapGridOf();
  const BlockLists blockLists = CollectBlockLists(grid);
  const bool blockmapMade = BlockmapFits(grid, blockLists);
  BuildNodes(CreateInitialSegs());
  if (NodeBuilderOverflowed()) return giveUp(NodeBuilderOverflowText);
  const bool extended = ExtendedNodesNeeded();
  entries[LineDefs] = TableBytes(KindLineDef, LineDefTable, LineDefCount);
  entries[SideDefs] = TableBytes(KindSideDef, SideDefTable, SideDefCount);
  entries[Vertexes] = TableBytes(KindVertex, VertexTable, extended ? before.vertexCount : VertexCount);
  CaptureNodeEntries(entries[Segs], entries[SSectors], entries[Nodes], extended, before.vertexCount);
  if (notices) {
    notices->clear();
    if (extended) notices->push_back(ExtendedNodesNotice());
    if (!blockmapMade) notices->push_back(BlockmapNotMadeNotice());
  }
  if (checkFault) *checkFault = CheckRebuiltNodes(entries[Segs], entries[SSectors], entries[Nodes]);
  // The tree is in its entries now: what the builder made goes before the
  // REJECT and the BLOCKMAP take their memory (PutLevelBack releases it
  // again, harmlessly).
  ReleaseNodeBuilderOutput();
  entries[Sectors] = TableBytes(KindSector, SectorTable, SectorCount);
  entries[Reject] = RejectBytes();
  if (blockmapMade) capture(Blockmap, [&](FILE* f) { return BuildBlockmap(f, grid, blockLists); });
  else entries[Blockmap].clear();
  putBack();
  return true;
}
