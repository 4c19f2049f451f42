// Finding the main WAD in the places where the games' IWADs are installed,
// and telling a WAD's game from its entries.
#include "games/mainwad.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "wad/bytes.h"
#include "wad/names.h"

namespace {

bool HasDirectoryPart(const char* name) { return std::strchr(name, '/') != nullptr; }

bool EndsWithWad(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return tail == ".WAD";
}

// The type and the entries of a WAD file, read without opening it as one of
// the program's WADs (a file that is no WAD is just skipped).
bool ReadWadDirectory(const std::string& path, char type[4], std::vector<WadDirEntry>* entries) {
  FILE* f = OpenFile(path.c_str(), "rb");
  if (!f) return false;
  unsigned char header[12];
  bool ok = std::fread(header, 1, 12, f) == 12 &&
            (std::memcmp(header, "IWAD", 4) == 0 || std::memcmp(header, "PWAD", 4) == 0);
  if (ok) {
    std::memcpy(type, header, 4);
    const int32_t count = LoadInt32(header + 4), start = LoadInt32(header + 8);
    ok = count >= 0 && count < 1000000 && start >= 0 && std::fseek(f, start, SEEK_SET) == 0;
    std::vector<unsigned char> bytes(static_cast<size_t>(ok ? count : 0) * 16);
    ok = ok && std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    for (size_t i = 0; ok && i < static_cast<size_t>(count); i++) {
      WadDirEntry e;
      e.start = LoadInt32(&bytes[i * 16]);
      e.size = LoadInt32(&bytes[i * 16 + 4]);
      std::memcpy(e.name, &bytes[i * 16 + 8], 8);
      entries->push_back(e);
    }
  }
  std::fclose(f);
  return ok;
}

bool HasEntry(const WadDirEntry* entries, int count, const char* name) {
  for (int i = 0; i < count; i++)
    if (EntryNameEquals(entries[i].name, name)) return true;
  return false;
}

}  // namespace

std::vector<std::string> WadSearchDirectories() {
  std::vector<std::string> dirs;
  auto add = [&](const std::string& dir) {
    if (dir.empty()) return;
    for (const std::string& d : dirs)
      if (d == dir) return;
    dirs.push_back(dir);
  };
  add(".");
  if (const char* dir = EnvironmentValue("DOOMWADDIR")) add(dir);
  if (const char* path = EnvironmentValue("DOOMWADPATH")) {
    std::string list = path;
    size_t from = 0;
    for (;;) {
      size_t colon = list.find(':', from);
      add(list.substr(from, colon == std::string::npos ? std::string::npos : colon - from));
      if (colon == std::string::npos) break;
      from = colon + 1;
    }
  }
  add("/usr/local/share/games/doom");
  add("/usr/share/games/doom");
  if (const char* home = EnvironmentValue("HOME")) add(std::string(home) + "/.local/share/games/doom");
  return dirs;
}

std::string LocateMainWad(const char* name, bool search) {
  if (!search || HasDirectoryPart(name) || FileExists(name)) return name;
  for (const std::string& dir : WadSearchDirectories()) {
    if (dir == ".") continue;   // looked at above
    std::string path = dir + "/" + name;
    if (FileExists(path.c_str())) return ResolveFileName(path.c_str());
  }
  return std::string();
}

std::vector<FoundIwad> FindIwads() {
  std::vector<FoundIwad> found;
  for (const std::string& dir : WadSearchDirectories()) {
    for (const std::string& file : ListDirectoryFiles(dir.c_str())) {
      if (!EndsWithWad(file)) continue;
      std::string path = dir == "." ? file : dir + "/" + file;
      char type[4];
      std::vector<WadDirEntry> entries;
      if (!ReadWadDirectory(path, type, &entries) || std::memcmp(type, "IWAD", 4) != 0) continue;
      FoundIwad iwad{path, false, GameId::Heretic};
      iwad.known = GameOfEntries(entries.data(), static_cast<int>(entries.size()), &iwad.game);
      found.push_back(iwad);
    }
  }
  return found;
}

bool GameOfWadFile(const char* path, GameId* game) {
  char type[4];
  std::vector<WadDirEntry> entries;
  if (!ReadWadDirectory(path, type, &entries)) return false;
  return GameOfEntries(entries.data(), static_cast<int>(entries.size()), game);
}

bool GameOfEntries(const WadDirEntry* entries, int count, GameId* game) {
  // Each game's IWAD has entries no other one has: Heretic its music and
  // end text, Doom II its MAPxx levels, Doom its end screen and sounds.
  if (HasEntry(entries, count, "MUS_E1M1") || HasEntry(entries, count, "ENDTEXT")) {
    *game = GameId::Heretic;
    return true;
  }
  bool maps = false, episodes = false;
  for (int i = 0; i < count; i++) {
    char name[9] = {};
    std::memcpy(name, entries[i].name, 8);
    if (!IsAnyLevelMarker(name)) continue;
    (name[0] == 'M' ? maps : episodes) = true;
  }
  const bool doomish = HasEntry(entries, count, "ENDOOM") || HasEntry(entries, count, "DSPISTOL");
  if (maps && doomish) {
    *game = GameId::Doom2;
    return true;
  }
  if (episodes && doomish) {
    *game = GameId::Doom;
    return true;
  }
  return false;
}
