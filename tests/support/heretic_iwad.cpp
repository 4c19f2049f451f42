#include "support/heretic_iwad.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "support/rawwad.h"
#include "support/testenv.h"
#include "wad/wadfile.h"

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The path kept for the whole run: the master directory keeps a pointer to
// the name it was given.
std::string& KeptPath() {
  static std::string path;
  return path;
}

}  // namespace

std::string HereticIwadPath() {
  const char* path = std::getenv("ZANT_HERETIC_IWAD");
  return path ? path : "";
}

std::string HereticIwadSkipMessage() {
  return "set ZANT_HERETIC_IWAD to the path of a Heretic IWAD (the free Blasphemer IWAD, blasphem.wad) "
         "to run this test on real Heretic data";
}

bool HereticIwadReadable() {
  static const bool readable = [] {
    RawWad wad(HereticIwadPath().c_str());
    return wad.file.size() >= 12 && std::memcmp(wad.file.data(), "IWAD", 4) == 0 && !wad.dir.empty();
  }();
  return readable;
}

std::string LevelName(int episode, int mission) {
  return "E" + std::to_string(episode) + "M" + std::to_string(mission);
}

std::vector<std::pair<int, int>> HereticLevels() {
  static const std::vector<std::pair<int, int>> levels = [] {
    std::vector<std::pair<int, int>> found;
    RawWad wad(HereticIwadPath().c_str());
    for (const RawWad::Entry& e : wad.dir) {
      const std::string& n = e.name;
      if (n.size() == 4 && n[0] == 'E' && n[2] == 'M' && n[1] >= '1' && n[1] <= '9' && n[3] >= '1' && n[3] <= '9')
        found.push_back({n[1] - '0', n[3] - '0'});
    }
    return found;
  }();
  return levels;
}

const HereticNames& HereticIwadNames() {
  static const HereticNames names = [] {
    HereticNames n;
    RawWad wad(HereticIwadPath().c_str());
    for (const size_t at : TextureDefinitions(wad))
      n.textures.insert(Upper(std::string(reinterpret_cast<const char*>(&wad.file[at]),
                                          strnlen(reinterpret_cast<const char*>(&wad.file[at]), 8))));
    for (const std::string& f : wad.Between("F_START", "F_END")) n.flats.insert(Upper(f));
    for (const std::string& s : wad.Between("S_START", "S_END")) n.sprites.insert(Upper(s));
    return n;
  }();
  return names;
}

void MountHereticIwad() {
  KeptPath() = HereticIwadPath();
  MountMainWadQuietly(KeptPath().c_str());
}
