// The command-line node builder: the editor's own rebuild, run over every
// level of a WAD without opening the editor, for build scripts. Each level
// is loaded and rebuilt exactly as a save with a rebuild would write it, and
// the whole WAD is written again with every other entry as it was.
#include "shell/zantbsp.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "level/level.h"
#include "level/nodes.h"
#include "level/save.h"
#include "platform/files.h"
#include "shell/nodecheck.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "wad/utilities.h"
#include "wad/wadfile.h"

namespace {

constexpr int StatusDone = 0, StatusSomeFailed = 1, StatusBadInput = 2;

const char* const DataEntryNames[10] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                                        "SSECTORS", "NODES", "SECTORS", "REJECT", "BLOCKMAP"};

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
               "Usage: zantbsp [-o OUT.WAD] [-l E1M1,E2M3...] [-f SPLITFACTOR] [-t THREADS] [-q]\n"
               "               [--check] IN.WAD\n"
               "Rebuilds the SEGS, SSECTORS, NODES, REJECT and BLOCKMAP (and the VERTEXES) of\n"
               "every level of IN.WAD, as the editor does when it saves a level, and writes\n"
               "the whole WAD again; every other entry is copied unchanged.\n"
               "  -o OUT.WAD      write to OUT.WAD (default: replace IN.WAD)\n"
               "  -l LEVELS       only these levels, separated by commas\n"
               "  -f SPLITFACTOR  the cost of splitting a seg (default 8)\n"
               "  -t THREADS      threads for the node builder (default: the processors)\n"
               "  -q              print only errors\n"
               "  --check         build nothing: check the nodes the WAD holds\n"
               "  -h              print this text\n"
               "Exit status: 0 every level written (or valid), 1 some level could not be\n"
               "rebuilt or failed its check, 2 bad arguments or an unreadable input.\n");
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
        if (name.size() != 4 || name[0] != 'E' || name[2] != 'M' || !std::isdigit(name[1]) ||
            !std::isdigit(name[3]))
          return bad("not a level name (ExMy):", name.c_str());
        options->levels.push_back(name);
        start = comma + 1;
      }
    } else if (a == "-f") {
      const char* v = value();
      if (!v || !ParseNumber(v, -32768, 32767, &options->splitFactor))
        return bad("-f needs a split factor, a whole number", nullptr);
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

bool IsLevelMarker(const WadDirEntry& e, int* episode, int* mission) {
  const char* n = e.name;
  if (n[0] != 'E' || n[2] != 'M' || n[1] < '1' || n[1] > '9' || n[3] < '1' || n[3] > '9') return false;
  if (n[4] != '\0') return false;
  *episode = n[1] - '0';
  *mission = n[3] - '0';
  return true;
}

bool IsDataEntryName(const char name[8]) {
  for (const char* d : DataEntryNames)
    if (EntryNameEquals(name, d)) return true;
  return false;
}

std::vector<uint8_t> ReadEntry(WadFile* wad, const WadDirEntry& e) {
  std::vector<uint8_t> bytes(static_cast<size_t>(e.size));
  if (e.size > 0) {
    WadSeek(wad, e.start);
    WadRead(wad, bytes.data(), e.size);
  }
  return bytes;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool Selected(const Options& options, const char name[8]) {
  if (options.levels.empty()) return true;
  for (const std::string& l : options.levels)
    if (EntryNameEquals(name, l.c_str())) return true;
  return false;
}

int RunRebuild(const Options& options, WadFile* wad) {
  const auto started = std::chrono::steady_clock::now();
  std::vector<WadOutputEntry> out;
  int rebuilt = 0, failed = 0;
  for (int32_t i = 0; i < wad->dirSize; i++) {
    const WadDirEntry& e = wad->directory[i];
    WadOutputEntry entry;
    std::memcpy(entry.name, e.name, 8);
    int episode = 0, mission = 0;
    if (!IsLevelMarker(e, &episode, &mission) || !Selected(options, e.name)) {
      entry.bytes = ReadEntry(wad, e);
      out.push_back(std::move(entry));
      continue;
    }
    out.push_back(std::move(entry));
    // The level's own data entries follow its marker; they are replaced.
    int32_t last = i;
    while (last + 1 < wad->dirSize && IsDataEntryName(wad->directory[last + 1].name)) last++;

    const auto levelStarted = std::chrono::steady_clock::now();
    LoadLevel(episode, mission);
    const int16_t linedefs = LineDefCount;
    std::vector<uint8_t> data[10];
    const char* refusal = nullptr;
    std::string checkFault;
    bool ok = RebuildLevelEntries(data, &refusal, &checkFault);
    ForgetLevel();
    char name[9] = {};
    std::memcpy(name, e.name, 8);
    // Written all the same, as the editor's save does.
    if (ok && !checkFault.empty()) std::fprintf(stderr, "%s: %s\n", name, checkFault.c_str());
    if (!ok) {
      failed++;
      std::fprintf(stderr, "%s: not rebuilt: %s Its entries are copied unchanged.\n", name, refusal);
      for (int32_t k = i + 1; k <= last; k++) {
        WadOutputEntry kept;
        std::memcpy(kept.name, wad->directory[k].name, 8);
        kept.bytes = ReadEntry(wad, wad->directory[k]);
        out.push_back(std::move(kept));
      }
    } else {
      rebuilt++;
      for (int k = 0; k < 10; k++) {
        WadOutputEntry d;
        std::memset(d.name, 0, 8);
        std::memcpy(d.name, DataEntryNames[k], std::strlen(DataEntryNames[k]));
        d.bytes = std::move(data[k]);
        out.push_back(std::move(d));
      }
      if (!options.quiet) {
        const WadOutputEntry* level = &out[out.size() - 10];
        std::fprintf(stderr, "%s: %d linedefs, %zu segs, %zu subsectors, %zu nodes, %.3f s\n", name,
                     linedefs, level[4].bytes.size() / 12, level[5].bytes.size() / 4,
                     level[6].bytes.size() / 28, SecondsSince(levelStarted));
      }
    }
    i = last;
  }
  for (const std::string& l : options.levels) {
    bool found = false;
    for (int32_t i = 0; i < wad->dirSize && !found; i++) found = EntryNameEquals(wad->directory[i].name, l.c_str());
    if (!found) {
      std::fprintf(stderr, "%s: no such level in \"%s\"\n", l.c_str(), options.input);
      failed++;
    }
  }
  char type[4];
  std::memcpy(type, wad->type, 4);
  const char* target = options.output ? options.output : options.input;
  // The input stays open while the output is written: its entries were
  // read already, and a rename over it leaves the open stream intact.
  std::string why;
  if (!WriteWadOfEntries(target, type, out, &why)) {
    std::fprintf(stderr, "zantbsp: could not write \"%s\": %s\n", target, why.c_str());
    return StatusBadInput;
  }
  if (!options.quiet)
    std::fprintf(stderr, "%d level%s rebuilt, %d not, into \"%s\" in %.3f s\n", rebuilt, rebuilt == 1 ? "" : "s",
                 failed, target, SecondsSince(started));
  return failed > 0 ? StatusSomeFailed : StatusDone;
}

}  // namespace

int ZantBspMain(int argc, char** argv) {
  Options options;
  int status = ParseArguments(argc, argv, &options);
  if (status >= 0) return status;
  // A batch program: no sounds, no questions, messages on standard error.
  quiet = quieter = 1;
  expert = 1;
  splitfactor = static_cast<int16_t>(options.splitFactor);
  if (options.threads > 0) NodeBuilderThreads = options.threads;
  SetFatalErrorStream(stderr);
  SetExitThrows(true);
  try {
    if (!FileExists(options.input)) {
      std::fprintf(stderr, "zantbsp: \"%s\" does not exist\n", options.input);
      return StatusBadInput;
    }
    if (options.check) return CheckWadNodes(options.input, options.levels, options.quiet);
    WadFile* wad = MountWadAlone(options.input);
    status = RunRebuild(options, wad);
    CloseAllWads();
    return status;
  } catch (const ExitRequest&) {
    // The program's own message has been printed; nothing was written.
    std::fprintf(stderr, "zantbsp: nothing was written\n");
    return StatusBadInput;
  }
}
