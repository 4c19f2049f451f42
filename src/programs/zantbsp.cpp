// The command-line node builder: the editor's own rebuild, run over every
// level of a WAD without opening the editor, for build scripts. Each level
// is loaded and rebuilt exactly as a save with a rebuild would write it, and
// the whole WAD is written again with every other entry as it was.
#include "programs/zantbsp.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "level/bspcheck.h"
#include "level/level.h"
#include "level/nodes.h"
#include "level/save.h"
#include "level/xnodes.h"
#include "platform/cpu.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/signals.h"
#include "platform/workers.h"
#include "programs/nodecheck.h"
#include "services/settings.h"
#include "services/shell.h"
#include "wad/bytes.h"
#include "wad/memory.h"
#include "wad/utilities.h"
#include "wad/wadfile.h"

namespace {

constexpr int StatusDone = 0, StatusSomeFailed = 1, StatusBadInput = 2;


struct Options {
  const char* input = nullptr;
  const char* output = nullptr;
  std::vector<std::string> levels;   // empty: every level
  int splitFactor = 8;
  int threads = 0;                   // 0: as many as the processors allow
  bool quiet = false;
  bool check = false;
};

void PrintBspUsage(FILE* out) {
  std::fprintf(out,
               "Usage: zantbsp [-o OUT.WAD] [-l E1M1,MAP02...] [-f SPLITFACTOR] [-t THREADS]\n"
               "               [-q] [--check] IN.WAD\n"
               "Rebuilds the SEGS, SSECTORS, NODES, REJECT and BLOCKMAP (and the VERTEXES) of\n"
               "every level of IN.WAD (named ExMy or MAPxx), as the editor does when it saves\n"
               "a level, and writes the whole WAD again; every other entry is copied\n"
               "unchanged.\n"
               "  -o OUT.WAD      write to OUT.WAD (default: replace IN.WAD)\n"
               "  -l LEVELS       only these levels, separated by commas\n"
               "  -f SPLITFACTOR  the cost of splitting a seg, 0 or more (default 8)\n"
               "  -t THREADS      levels built at a time (each by a worker process), and\n"
               "                  threads within a level when fewer levels remain (default:\n"
               "                  the processors this process may use, at most 4, or 1 when\n"
               "                  the load already fills them)\n"
               "  -q              print only errors\n"
               "  --check         build nothing: check the nodes the WAD holds; faults fail\n"
               "                  a level, what the game tolerates is a warning\n"
               "  -h              print this text\n"
               "Levels may have up to 65535 linedefs, sidedefs and vertexes (65535 with the\n"
               "split vertexes). Past 32767 segs, subsectors, nodes or vertexes the nodes are\n"
               "written in the extended form (XNOD) of the limit-removing engines; where one\n"
               "BLOCKMAP list per block does not fit, equal lists are shared, and where even\n"
               "that does not fit, the BLOCKMAP is left empty. Each is told on a line.\n"

               "Exit status: 0 every level written (or valid), 1 some level could not be\n"
               "rebuilt or failed its check, or no level was found, 2 bad arguments or an\n"
               "unreadable input.\n");
}

bool ParseNumber(const char* text, int low, int high, int* value) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < low || v > high) return false;
  *value = static_cast<int>(v);
  return true;
}

// Returns -1 when the arguments are good, else the exit status.
int ParseArguments(int argc, char** argv, Options* options) {
  auto bad = [](const char* why, const char* what) {
    std::fprintf(stderr, "zantbsp: %s%s%s\n", why, what ? " " : "", what ? what : "");
    std::fprintf(stderr, "Try \"zantbsp -h\".\n");
    return StatusBadInput;
  };
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "-h" || a == "--help" || a == "-?") {
      PrintBspUsage(stdout);
      return StatusDone;
    } else if (a == "-o") {
      if (!(options->output = value())) return bad("missing file name after", "-o");
    } else if (a == "-l") {
      const char* list = value();
      if (!list) return bad("missing level names after", "-l");
      std::string names = list;
      for (size_t start = 0; start <= names.size();) {
        size_t comma = names.find(',', start);
        if (comma == std::string::npos) comma = names.size();
        std::string name = names.substr(start, comma - start);
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        char field[9] = {};
        std::strncpy(field, name.c_str(), 8);
        int episode = 0, mission = 0;
        if (name.size() > 5 || !LevelMarkerNumbers(field, &episode, &mission))
          return bad("not a level name (ExMy or MAPxx):", name.c_str());
        options->levels.push_back(name);
        start = comma + 1;
      }
    } else if (a == "-f") {
      const char* v = value();
      if (!v || !ParseNumber(v, -32768, 32767, &options->splitFactor))
        return bad("-f needs a split factor, a whole number", nullptr);
      // A negative cost would reward cuts: the more segs a line cuts, the
      // better it would score, and the tree would grow without need.
      if (options->splitFactor < 0) return bad("-f needs a split factor of 0 or more, not", v);
    } else if (a == "-t") {
      const char* v = value();
      if (!v || !ParseNumber(v, 1, 64, &options->threads)) return bad("-t needs a thread count from 1 to 64", nullptr);
    } else if (a == "-q") {
      options->quiet = true;
    } else if (a == "--check") {
      options->check = true;
    } else if (!a.empty() && a[0] == '-') {
      return bad("unknown option", a.c_str());
    } else if (options->input) {
      return bad("more than one input file:", a.c_str());
    } else {
      options->input = argv[i];
    }
  }
  if (!options->input) return bad("no input WAD given", nullptr);
  return -1;
}

// The output WAD, written as it is made, so that the input's data never
// has to be held in memory: the entries go out in order, the directory is
// kept aside and written at the end, and the header, written first as a
// placeholder, is filled in last.
//
// Entries copied unchanged go out in ranges of the input: entries that
// follow one another there are copied as one range, by the system; entries
// parted only by a few bytes of padding, as in many IWADs, are read as one
// block of at most CopyBlockBytes and written without the padding, rather
// than one copy each.
constexpr int64_t CopyBlockBytes = 256 * 1024;

struct CopyPiece {
  int64_t from, size;   // a range of the input
};

struct WadStream {
  FILE* out = nullptr;
  WadFile* in = nullptr;
  int64_t position = 12;              // where the next entry's data goes
  std::vector<WadDirEntry> directory;
  std::vector<CopyPiece> pieces;      // input ranges still to be copied, in order
  std::vector<uint8_t> block;         // where pieces close together are read
  bool tooLarge = false;
};

void FlushCopies(WadStream& w) {
  if (w.pieces.empty()) return;
  struct Clear {
    std::vector<CopyPiece>& pieces;
    ~Clear() { pieces.clear(); }
  } clear{w.pieces};
  if (OutputFailureSoFar().failed) return;
  if (w.pieces.size() == 1) {
    switch (CopyFileRange(w.out, w.in->stream, w.pieces[0].from, w.pieces[0].size)) {
      case CopyDone: return;
      case CopyInputEnded:
      case CopyReadFailed: FatalError("error reading from \"%s\"", w.in->fileName);
      case CopyWriteFailed: OutputFailure(false); return;
    }
  }
  const int64_t from = w.pieces.front().from, span = w.pieces.back().from + w.pieces.back().size - from;
  w.block.resize(static_cast<size_t>(span));
  WadSeek(w.in, static_cast<int32_t>(from));
  WadRead(w.in, w.block.data(), static_cast<int32_t>(span));
  size_t at = 0;
  for (const CopyPiece& p : w.pieces) {
    std::memmove(w.block.data() + at, w.block.data() + (p.from - from), static_cast<size_t>(p.size));
    at += static_cast<size_t>(p.size);
  }
  PutBytes(w.out, w.block.data(), static_cast<int32_t>(at));
}

void AddDirectoryEntry(WadStream& w, const char name[8], int64_t size) {
  // Empty entries (level markers) point where their data would be, as the
  // level save writes its marker.
  if (w.position + size + 16 * static_cast<int64_t>(w.directory.size() + 1) > INT32_MAX) w.tooLarge = true;
  WadDirEntry d;
  d.start = static_cast<int32_t>(w.position);
  d.size = static_cast<int32_t>(size);
  std::memcpy(d.name, name, 8);
  w.directory.push_back(d);
  w.position += size;
}

void AddBytes(WadStream& w, const char name[8], const std::vector<uint8_t>& bytes) {
  FlushCopies(w);
  AddDirectoryEntry(w, name, static_cast<int64_t>(bytes.size()));
  if (!bytes.empty() && !w.tooLarge) PutBytes(w.out, bytes.data(), static_cast<int32_t>(bytes.size()));
}

void AddCopy(WadStream& w, const WadDirEntry& e) {
  if (e.size < 0 || e.start < 0) FatalError("error reading from \"%s\"", w.in->fileName);
  AddDirectoryEntry(w, e.name, e.size);
  if (e.size == 0 || w.tooLarge) return;
  if (!w.pieces.empty()) {
    CopyPiece& last = w.pieces.back();
    const int64_t end = last.from + last.size;
    // One range, however long, is copied by the system.
    if (end == e.start && w.pieces.size() == 1) {
      last.size += e.size;
      return;
    }
    const bool close = e.start >= end && e.start + e.size - w.pieces.front().from <= CopyBlockBytes;
    if (!close) {
      FlushCopies(w);
    } else if (end == e.start) {
      last.size += e.size;
      return;
    }
  }
  w.pieces.push_back({e.start, e.size});
}

// Writes the directory and the header. False with the reason when the file
// could not be written.
bool FinishWadStream(WadStream& w, const char type[4], std::string* why) {
  FlushCopies(w);
  if (w.tooLarge) {
    *why = "It would be larger than a WAD file can be";
    return false;
  }
  std::vector<uint8_t> bytes;
  bytes.reserve(16 * w.directory.size());
  for (const WadDirEntry& d : w.directory) {
    AppendInt32(bytes, d.start);
    AppendInt32(bytes, d.size);
    bytes.insert(bytes.end(), d.name, d.name + 8);
  }
  if (!bytes.empty()) PutBytes(w.out, bytes.data(), static_cast<int32_t>(bytes.size()));
  bytes.clear();
  bytes.insert(bytes.end(), type, type + 4);
  AppendInt32(bytes, static_cast<int32_t>(w.directory.size()));
  AppendInt32(bytes, static_cast<int32_t>(w.position));
  if (!OutputFailureSoFar().failed && SeekOutput(w.out, 0, SEEK_SET) != 0) OutputFailure(false);
  PutBytes(w.out, bytes.data(), static_cast<int32_t>(bytes.size()));
  if (OutputFailureSoFar().failed) {
    *why = std::strerror(OutputFailureSoFar().error ? OutputFailureSoFar().error : EIO);
    return false;
  }
  return true;
}

std::string OpenFailure(OutputStatus status) {
  return status == OutputNotRegular    ? "It is not a regular file"
         : status == OutputNotWritable ? "You may not write to it"
                                       : std::strerror(errno);
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A rebuilt level on its way out. Its nodes are checked before it is
// written, as a save checks them; with more than one thread the check runs
// on a thread of its own while the next level is loaded and built, and the
// level is written once the check is done, its notice first, as ever.
struct PendingLevel {
  bool active = false;
  char marker[8] = {};
  int32_t linedefs = 0;
  std::vector<uint8_t> data[10];
  std::vector<std::string> problems;
  std::vector<std::string> notices;   // extended nodes, no BLOCKMAP
  bool checkFailed = false;        // the check's thread ran out of memory
  std::thread check;
  double buildSeconds = 0, checkSeconds = 0;

  PendingLevel() = default;
  PendingLevel(const PendingLevel&) = delete;
  PendingLevel& operator=(const PendingLevel&) = delete;
  // A fatal error on the program's thread ends the run through here.
  ~PendingLevel() {
    if (check.joinable()) check.join();
  }
};

// Where an entry is among the ten a rebuild makes (LevelEntryNames).
int EntryIndex(const char* name) {
  for (int k = 0; k < 10; k++)
    if (std::strcmp(LevelEntryNames[k], name) == 0) return k;
  FatalError("BUG: no level entry %s", name);
}

void CheckPending(PendingLevel& p) {
  static const int vertexes = EntryIndex("VERTEXES"), linedefs = EntryIndex("LINEDEFS"), segs = EntryIndex("SEGS"),
                   ssectors = EntryIndex("SSECTORS"), nodes = EntryIndex("NODES");
  const auto started = std::chrono::steady_clock::now();
  p.problems = CheckWrittenBspEntries(p.data[vertexes], p.data[linedefs], p.data[segs], p.data[ssectors], p.data[nodes]);
  p.checkSeconds = SecondsSince(started);
}

// With another level to rebuild meanwhile (`overlap`), the check runs
// beside it; otherwise here.
void StartCheck(PendingLevel& p, bool overlap) {
  if (overlap && NodeBuilderThreads > 1) {
    try {
      StopSignalsHeld signalsHeld;   // the thread keeps them held: they are the main thread's
      p.check = std::thread([&p] {
        try {
          CheckPending(p);
        } catch (const std::bad_alloc&) {
          p.checkFailed = true;
        }
      });
      return;
    } catch (const std::system_error&) {
      // No thread to be had: the check runs here.
    }
  }
  CheckPending(p);
}

// Whether a level to rebuild comes at or after entry `from`.
bool LevelFollows(const WadFile* wad, int32_t from, const std::vector<std::string>& levels) {
  int episode, mission;
  for (int32_t i = from; i < wad->dirSize; i++)
    if (LevelMarkerNumbers(wad->directory[i].name, &episode, &mission) && LevelChosen(levels, wad->directory[i].name))
      return true;
  return false;
}

// Tells of every level named that the WAD does not hold; returns how many.
int ReportMissingLevels(const std::vector<std::string>& levels, const WadFile* wad, const char* input) {
  int missing = 0;
  for (const std::string& l : levels) {
    bool found = false;
    for (int32_t i = 0; i < wad->dirSize && !found; i++) found = EntryNameEquals(wad->directory[i].name, l.c_str());
    if (!found) {
      std::fprintf(stderr, "%s: no such level in \"%s\"\n", l.c_str(), input);
      missing++;
    }
  }
  return missing;
}

// Waits for the level's check, tells of its fault and writes the level.
void WritePending(WadStream& w, PendingLevel& p, bool quiet, int* failedChecks) {
  if (!p.active) return;
  p.active = false;
  if (p.check.joinable()) p.check.join();
  // Where memory is short, the program's own thread can swap the level
  // out to make room; a helper cannot.
  if (p.checkFailed) CheckPending(p);
  p.checkFailed = false;
  char name[9] = {};
  std::memcpy(name, p.marker, 8);
  // Written all the same, as the editor's save does, and told in the exit
  // status: a build script must not take such a level for a good one.
  if (!p.problems.empty()) {
    std::fprintf(stderr, "%s: %s\n", name, RebuiltNodesNotice(name, p.problems).c_str());
    (*failedChecks)++;
  }
  // Told even when quiet: the level is not what a classic engine can play.
  for (const std::string& notice : p.notices) std::fprintf(stderr, "%s: %s\n", name, notice.c_str());
  AddBytes(w, p.marker, {});
  for (int k = 0; k < 10; k++) {
    char entryName[8] = {};
    std::memcpy(entryName, LevelEntryNames[k], std::strlen(LevelEntryNames[k]));
    AddBytes(w, entryName, p.data[k]);
  }
  if (!quiet) {
    size_t segs = p.data[EntryIndex("SEGS")].size() / 12, ssectors = p.data[EntryIndex("SSECTORS")].size() / 4,
           nodes = p.data[EntryIndex("NODES")].size() / 28;
    ExtendedNodes tree;
    std::string why;
    if (IsExtendedNodes(p.data[EntryIndex("NODES")]) && DecodeExtendedNodes(p.data[EntryIndex("NODES")], &tree, &why)) {
      segs = tree.segs.size();
      ssectors = tree.ssectors.size();
      nodes = tree.nodes.size();
    }
    std::fprintf(stderr, "%s: %d linedefs, %zu segs, %zu subsectors, %zu nodes, %.3f s\n", name, p.linedefs, segs,
                 ssectors, nodes, p.buildSeconds + p.checkSeconds);
  }
  p.notices.clear();
  for (std::vector<uint8_t>& d : p.data) std::vector<uint8_t>().swap(d);
}

// One level rebuilt by a worker process (see LevelWorkers), as it comes
// back: everything the writing of the level needs.
struct LevelOutcome {
  enum Kind { Built, Refused, Ended } kind = Built;   // Ended: the program's own message has been printed
  int32_t linedefs = 0;
  double buildSeconds = 0, checkSeconds = 0;
  std::string refusal;
  std::vector<std::string> problems;
  std::vector<std::string> notices;   // extended nodes, no BLOCKMAP
  std::vector<uint8_t> data[10];
};

void PutBlock(std::vector<uint8_t>& out, const void* bytes, size_t size) {
  AppendInt32(out, static_cast<int32_t>(size));
  const size_t at = out.size();
  out.resize(at + size);
  if (size > 0) std::memcpy(out.data() + at, bytes, size);
}

std::vector<uint8_t> OutcomeBytes(const LevelOutcome& o) {
  size_t size = 64 + o.refusal.size();
  for (const std::string& p : o.problems) size += 4 + p.size();
  for (const std::string& n : o.notices) size += 4 + n.size();
  for (const std::vector<uint8_t>& d : o.data) size += 4 + d.size();
  std::vector<uint8_t> out;
  out.reserve(size);
  AppendInt32(out, o.kind);
  AppendInt32(out, o.linedefs);
  PutBlock(out, &o.buildSeconds, sizeof o.buildSeconds);
  PutBlock(out, &o.checkSeconds, sizeof o.checkSeconds);
  PutBlock(out, o.refusal.data(), o.refusal.size());
  AppendInt32(out, static_cast<int32_t>(o.problems.size()));
  for (const std::string& p : o.problems) PutBlock(out, p.data(), p.size());
  AppendInt32(out, static_cast<int32_t>(o.notices.size()));
  for (const std::string& n : o.notices) PutBlock(out, n.data(), n.size());
  for (const std::vector<uint8_t>& d : o.data) PutBlock(out, d.data(), d.size());
  return out;
}

LevelOutcome OutcomeOf(const std::vector<uint8_t>& in) {
  size_t at = 0;
  auto int32 = [&] {
    if (in.size() - at < 4) FatalError("BUG: a level came back from a worker cut short");
    int32_t v = LoadInt32(&in[at]);
    at += 4;
    return v;
  };
  auto block = [&] {
    const size_t size = static_cast<size_t>(int32());
    if (in.size() - at < size) FatalError("BUG: a level came back from a worker cut short");
    std::vector<uint8_t> bytes(in.begin() + static_cast<long>(at), in.begin() + static_cast<long>(at + size));
    at += size;
    return bytes;
  };
  LevelOutcome o;
  o.kind = static_cast<LevelOutcome::Kind>(int32());
  o.linedefs = int32();
  std::vector<uint8_t> b = block();
  if (b.size() == sizeof o.buildSeconds) std::memcpy(&o.buildSeconds, b.data(), b.size());
  b = block();
  if (b.size() == sizeof o.checkSeconds) std::memcpy(&o.checkSeconds, b.data(), b.size());
  b = block();
  o.refusal.assign(b.begin(), b.end());
  for (int32_t n = int32(); n > 0; n--) {
    b = block();
    o.problems.emplace_back(b.begin(), b.end());
  }
  for (int32_t n = int32(); n > 0; n--) {
    b = block();
    o.notices.emplace_back(b.begin(), b.end());
  }
  for (std::vector<uint8_t>& d : o.data) d = block();
  return o;
}

// The levels of a WAD rebuilt side by side, each on a child process of its
// own (platform/workers.h): the children are copies of this program with
// its settings, so every level comes out as it would here, and the levels
// are written in their order all the same. Largest first, so that no
// large level is left to the end while the others wait.
struct LevelWorkers {
  Workers* workers = nullptr;
  std::vector<int32_t> markers;   // directory index of each job's level marker
  int next = 0;                   // the job of the next level met
};

// The rebuild of the level whose marker is entry `marker`, as a worker does
// it: built, checked, and the level forgotten again.
LevelOutcome RebuildInWorker(const WadFile* wad, int32_t marker) {
  LevelOutcome o;
  try {
    int episode = 0, mission = 0;
    LevelMarkerNumbers(wad->directory[marker].name, &episode, &mission);
    const auto started = std::chrono::steady_clock::now();
    LoadLevel(episode, mission);
    o.linedefs = LineDefCount;
    const char* refusal = nullptr;
    const bool ok = RebuildLevelEntries(o.data, &refusal, nullptr, &o.notices);
    ForgetLevel();
    o.buildSeconds = SecondsSince(started);
    if (!ok) {
      o.kind = LevelOutcome::Refused;
      o.refusal = refusal;
      for (std::vector<uint8_t>& d : o.data) d.clear();
      return o;
    }
    PendingLevel check;
    for (int k = 0; k < 10; k++) check.data[k].swap(o.data[k]);
    CheckPending(check);
    for (int k = 0; k < 10; k++) o.data[k].swap(check.data[k]);
    o.problems = check.problems;
    o.checkSeconds = check.checkSeconds;
  } catch (const ExitRequest&) {
    o = LevelOutcome();
    o.kind = LevelOutcome::Ended;
  }
  return o;
}

int RunRebuild(const Options& options, WadFile* wad, LevelWorkers* workers) {
  const auto started = std::chrono::steady_clock::now();
  if (!LevelFollows(wad, 0, options.levels)) {
    // Nothing to do is no success: the user named the wrong file, or the
    // levels' markers are named in a way this program does not know.
    ReportMissingLevels(options.levels, wad, options.input);
    std::fprintf(stderr, "zantbsp: \"%s\" holds no level to rebuild (levels are named ExMy or MAPxx); nothing was written\n",
                 options.input);
    return StatusSomeFailed;
  }
  const char* target = options.output ? options.output : options.input;
  // Written beside the target and renamed over it when complete; the input
  // stays open meanwhile, and a rename over it leaves the open stream intact.
  SafeOutput file;
  OutputStatus opened = BeginSafeOutput(file, target, "wb");
  if (opened != OutputOk) {
    std::fprintf(stderr, "zantbsp: could not write \"%s\": %s\n", target, OpenFailure(opened).c_str());
    return StatusBadInput;
  }
  // Replacing the input, the new file must be on the disk before the old one
  // goes: it is the user's only copy. Written elsewhere, the output can
  // always be made again from the input, which stays as it was.
  file.durable = SameFile(options.input, file.target.c_str());
  CollectOutputFailures collecting;
  WadStream w;
  w.out = file.stream;
  w.in = wad;
  // The output goes out in large writes: with the stream's own small
  // buffer, a whole WAD took thousands of calls to the kernel. (Static:
  // the stream may outlive this function until the output is ended.)
  static char outputBuffer[64 * 1024];
  std::setvbuf(w.out, outputBuffer, _IOFBF, sizeof outputBuffer);
  const uint8_t placeholder[12] = {};
  PutBytes(w.out, placeholder, sizeof placeholder);
  int rebuilt = 0, failed = 0, failedChecks = 0;
  PendingLevel pending;
  for (int32_t i = 0; i < wad->dirSize; i++) {
    // Once a write has failed (a full disk) the output is lost: the levels
    // left are not built for nothing, and the failure is told below.
    if (OutputFailureSoFar().failed) break;
    const WadDirEntry& e = wad->directory[i];
    int episode = 0, mission = 0;
    if (!LevelMarkerNumbers(e.name, &episode, &mission) || !LevelChosen(options.levels, e.name)) {
      WritePending(w, pending, options.quiet, &failedChecks);
      AddCopy(w, e);
      continue;
    }
    // The level's own data entries follow its marker; they are replaced.
    int32_t last = i;
    while (last + 1 < wad->dirSize && IsLevelEntryName(wad->directory[last + 1].name)) last++;

    int32_t linedefs = 0;
    std::vector<uint8_t> data[10];
    const char* refusal = nullptr;
    std::string refusalText;
    bool ok = false, checked = false;
    double buildSeconds = 0, checkSeconds = 0;
    std::vector<std::string> problems;
    std::vector<std::string> notices;
    if (workers) {
      std::vector<uint8_t> bytes;
      if (!WorkerResult(workers->workers, workers->next++, &bytes))
        FatalError("a process rebuilding the levels ended before its work was done");
      LevelOutcome o = OutcomeOf(bytes);
      // The worker has said why the program must end: it ends here, where
      // the serial rebuild would have ended.
      if (o.kind == LevelOutcome::Ended) throw ExitRequest{StatusBadInput};
      linedefs = o.linedefs;
      ok = o.kind == LevelOutcome::Built;
      refusalText = o.refusal;
      refusal = refusalText.c_str();
      for (int k = 0; k < 10; k++) data[k].swap(o.data[k]);
      buildSeconds = o.buildSeconds;
      checkSeconds = o.checkSeconds;
      problems.swap(o.problems);
      notices.swap(o.notices);
      checked = true;
    } else {
      const auto levelStarted = std::chrono::steady_clock::now();
      LoadLevel(episode, mission);
      linedefs = LineDefCount;
      // Checked here, not by the rebuild, so that the check may run beside
      // the next level's rebuild.
      ok = RebuildLevelEntries(data, &refusal, nullptr, &notices);
      ForgetLevel();
      buildSeconds = SecondsSince(levelStarted);
    }
    WritePending(w, pending, options.quiet, &failedChecks);
    if (!ok) {
      char name[9] = {};
      std::memcpy(name, e.name, 8);
      failed++;
      std::fprintf(stderr, "%s: not rebuilt: %s Its entries are copied unchanged.\n", name, refusal);
      AddBytes(w, e.name, {});
      for (int32_t k = i + 1; k <= last; k++) AddCopy(w, wad->directory[k]);
    } else {
      rebuilt++;
      pending.active = true;
      std::memcpy(pending.marker, e.name, 8);
      pending.linedefs = linedefs;
      for (int k = 0; k < 10; k++) pending.data[k].swap(data[k]);
      pending.notices.swap(notices);
      pending.buildSeconds = buildSeconds;
      if (checked) {
        pending.problems.swap(problems);
        pending.checkSeconds = checkSeconds;
      } else {
        StartCheck(pending, LevelFollows(wad, last + 1, options.levels));
      }
    }
    i = last;
  }
  WritePending(w, pending, options.quiet, &failedChecks);
  failed += ReportMissingLevels(options.levels, wad, options.input);
  char type[4];
  std::memcpy(type, wad->type, 4);
  std::string why;
  bool written = FinishWadStream(w, type, &why);
  if (written && !FinishSafeOutput(file)) {
    written = false;
    why = DescribeOutputFailure(file, errno);
  }
  if (!written) {
    std::fprintf(stderr, "zantbsp: could not write \"%s\": %s\n", target, why.c_str());
    return StatusBadInput;
  }
  if (!options.quiet) {
    std::string checks = failedChecks > 0 ? ", " + std::to_string(failedChecks) + " failing the node check" : "";
    std::fprintf(stderr, "%d level%s rebuilt%s, %d not, into \"%s\" in %.3f s\n", rebuilt, rebuilt == 1 ? "" : "s",
                 checks.c_str(), failed, target, SecondsSince(started));
  }
  return failed > 0 || failedChecks > 0 ? StatusSomeFailed : StatusDone;
}

// With more than one thread and more than one level to rebuild, starts the
// workers: as many as the threads, at most one per level, each level then
// built on one thread (or more, when there are fewer levels than threads).
// The WAD is closed first and opened again afterwards, here and in every
// worker, so that no two processes share a file position. Returns the WAD
// as it is open now.
WadFile* StartLevelWorkers(const Options& options, WadFile* wad, LevelWorkers* workers) {
  std::vector<std::pair<int32_t, int32_t>> levels;   // size of the LINEDEFS, marker
  for (int32_t i = 0; i < wad->dirSize; i++) {
    int episode, mission;
    if (!LevelMarkerNumbers(wad->directory[i].name, &episode, &mission) ||
        !LevelChosen(options.levels, wad->directory[i].name))
      continue;
    int32_t size = 0;
    for (int32_t k = i + 1; k < wad->dirSize && IsLevelEntryName(wad->directory[k].name); k++)
      if (EntryNameEquals(wad->directory[k].name, "LINEDEFS")) size = wad->directory[k].size;
    levels.push_back({size, i});
  }
  const int count = std::min(NodeBuilderThreads, static_cast<int>(levels.size()));
  // The job numbers must all fit in a pipe at once (platform/workers.h);
  // no real WAD comes near this many levels.
  if (count < 2 || levels.size() > 4096) return wad;
  for (const auto& l : levels) workers->markers.push_back(l.second);
  std::vector<int> order(levels.size());
  for (size_t k = 0; k < order.size(); k++) order[k] = static_cast<int>(k);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return levels[a].first > levels[b].first; });
  const int threadsEach = std::max(1, NodeBuilderThreads / count);
  CloseAllWads();
  const char* input = options.input;
  WadFile** mine = &wad;
  const std::vector<int32_t>& markers = workers->markers;
  workers->workers = StartWorkers(
      count, static_cast<int>(levels.size()), order,
      [input, mine, threadsEach] {
        NodeBuilderThreads = threadsEach;
        PlatformLimitHeaps(1);
        *mine = MountWadAlone(input);
      },
      [mine, &markers](int job) { return OutcomeBytes(RebuildInWorker(*mine, markers[job])); });
  return MountWadAlone(input);
}

}  // namespace

int ZantBspMain(int argc, char** argv) {
  Options options;
  int status = ParseArguments(argc, argv, &options);
  if (status >= 0) return status;
  InstallOutOfMemoryHandler();
  // A batch program: no sounds, no questions, messages on standard error.
  quiet = quieter = 1;
  // Its levels are never edited, so their linedef and sidedef numbers may
  // reach past the editor's 16-bit signed ones, up to the unsigned limit.
  MaxLevelNumbers = 65535;
  expert = 1;
  splitfactor = static_cast<int16_t>(options.splitFactor);
  if (options.threads > 0) {
    NodeBuilderThreads = options.threads;
  } else if (PlatformMachineBusy()) {
    // Where every processor is taken by other work, the builder's helpers
    // spend longer waiting for one than they save, the more so on small
    // levels: one thread is faster (measured on two cores of a machine
    // running builds: 0.67 s against 0.77 s for freedoom1.wad).
    NodeBuilderThreads = 1;
  }
  // Two heaps where there are helpers: they build whole subtrees, and on
  // one heap two threads waited for each other's allocations (0.445 s
  // against 0.426 s for freedoom1.wad on two cores, for 0.7 MB more at the
  // peak). More heaps gained nothing on four cores and took another 0.6 MB.
  PlatformLimitHeaps(std::min(NodeBuilderThreads, 2));
  SetFatalErrorStream(stderr);
  SetExitThrows(true);
  try {
    if (!FileExists(options.input)) {
      std::fprintf(stderr, "zantbsp: \"%s\" does not exist\n", options.input);
      return StatusBadInput;
    }
    if (options.check) return CheckWadNodes(options.input, options.levels, options.quiet);
    WadFile* wad = MountWadAlone(options.input);
    LevelWorkers workers;
    wad = StartLevelWorkers(options, wad, &workers);
    struct End {
      LevelWorkers& w;
      ~End() { EndWorkers(w.workers); }
    } end{workers};
    status = RunRebuild(options, wad, workers.workers ? &workers : nullptr);
    CloseAllWads();
    return status;
  } catch (const ExitRequest&) {
    // The program's own message has been printed; nothing was written.
    std::fprintf(stderr, "zantbsp: nothing was written\n");
    return StatusBadInput;
  }
}
