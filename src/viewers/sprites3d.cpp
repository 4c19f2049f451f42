// The thing types and their sprites. A sprite frame is an entry named by
// the sprite, the frame letter and the rotation digit (0: the same from
// every side), optionally followed by a second frame and rotation that use
// the same picture mirrored.
#include "viewers/sprites3d.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <string>

#include "viewers/textures3d.h"
#include "wad/wadfile.h"

namespace {

struct SpriteRow {
  int16_t type;
  const char* sprite;
  char frame;
  int16_t hangs;   // things that hang from the ceiling: their height
};

constexpr SpriteRow DoomRows[] = {
    {1, "PLAY", 'A', 0}, {2, "PLAY", 'A', 0}, {3, "PLAY", 'A', 0}, {4, "PLAY", 'A', 0},
    {3004, "POSS", 'A', 0}, {9, "SPOS", 'A', 0}, {3001, "TROO", 'A', 0}, {3002, "SARG", 'A', 0},
    {58, "SARG", 'A', 0}, {3006, "SKUL", 'A', 0}, {3005, "HEAD", 'A', 0}, {3003, "BOSS", 'A', 0},
    {69, "BOS2", 'A', 0}, {68, "BSPI", 'A', 0}, {71, "PAIN", 'A', 0}, {66, "SKEL", 'A', 0},
    {67, "FATT", 'A', 0}, {64, "VILE", 'A', 0}, {65, "CPOS", 'A', 0}, {16, "CYBR", 'A', 0},
    {7, "SPID", 'A', 0}, {84, "SSWV", 'A', 0}, {72, "KEEN", 'A', 72}, {88, "BBRN", 'A', 0},
    {2001, "SHOT", 'A', 0}, {82, "SGN2", 'A', 0}, {2002, "MGUN", 'A', 0}, {2003, "LAUN", 'A', 0},
    {2004, "PLAS", 'A', 0}, {2005, "CSAW", 'A', 0}, {2006, "BFUG", 'A', 0}, {2007, "CLIP", 'A', 0},
    {2048, "AMMO", 'A', 0}, {2008, "SHEL", 'A', 0}, {2049, "SBOX", 'A', 0}, {2010, "ROCK", 'A', 0},
    {2046, "BROK", 'A', 0}, {2047, "CELL", 'A', 0}, {17, "CELP", 'A', 0}, {8, "BPAK", 'A', 0},
    {2011, "STIM", 'A', 0}, {2012, "MEDI", 'A', 0}, {2014, "BON1", 'A', 0}, {2015, "BON2", 'A', 0},
    {2018, "ARM1", 'A', 0}, {2019, "ARM2", 'A', 0}, {83, "MEGA", 'A', 0}, {2013, "SOUL", 'A', 0},
    {2022, "PINV", 'A', 0}, {2023, "PSTR", 'A', 0}, {2024, "PINS", 'A', 0}, {2025, "SUIT", 'A', 0},
    {2026, "PMAP", 'A', 0}, {2045, "PVIS", 'A', 0}, {5, "BKEY", 'A', 0}, {13, "RKEY", 'A', 0},
    {6, "YKEY", 'A', 0}, {39, "YSKU", 'A', 0}, {38, "RSKU", 'A', 0}, {40, "BSKU", 'A', 0},
    {2035, "BAR1", 'A', 0}, {48, "ELEC", 'A', 0}, {30, "COL1", 'A', 0}, {32, "COL3", 'A', 0},
    {31, "COL2", 'A', 0}, {36, "COL5", 'A', 0}, {33, "COL4", 'A', 0}, {37, "COL6", 'A', 0},
    {47, "SMIT", 'A', 0}, {43, "TRE1", 'A', 0}, {54, "TRE2", 'A', 0}, {2028, "COLU", 'A', 0},
    {85, "TLMP", 'A', 0}, {86, "TLP2", 'A', 0}, {34, "CAND", 'A', 0}, {35, "CBRA", 'A', 0},
    {44, "TBLU", 'A', 0}, {45, "TGRN", 'A', 0}, {46, "TRED", 'A', 0}, {55, "SMBT", 'A', 0},
    {56, "SMGT", 'A', 0}, {57, "SMRT", 'A', 0}, {70, "FCAN", 'A', 0}, {41, "CEYE", 'A', 0},
    {42, "FSKU", 'A', 0}, {49, "GOR1", 'A', 68}, {63, "GOR1", 'A', 68}, {50, "GOR2", 'A', 84},
    {59, "GOR2", 'A', 84}, {52, "GOR4", 'A', 68}, {60, "GOR4", 'A', 68}, {51, "GOR3", 'A', 84},
    {61, "GOR3", 'A', 52}, {53, "GOR5", 'A', 52}, {62, "GOR5", 'A', 52}, {73, "HDB1", 'A', 88},
    {74, "HDB2", 'A', 88}, {75, "HDB3", 'A', 64}, {76, "HDB4", 'A', 64}, {77, "HDB5", 'A', 64},
    {78, "HDB6", 'A', 64}, {25, "POL1", 'A', 0}, {26, "POL6", 'A', 0}, {27, "POL4", 'A', 0},
    {28, "POL2", 'A', 0}, {29, "POL3", 'A', 0}, {10, "PLAY", 'W', 0}, {12, "PLAY", 'W', 0},
    {24, "POL5", 'A', 0}, {79, "POB1", 'A', 0}, {80, "POB2", 'A', 0}, {81, "BRS1", 'A', 0},
    {15, "PLAY", 'N', 0}, {18, "POSS", 'L', 0}, {19, "SPOS", 'L', 0}, {20, "TROO", 'M', 0},
    {21, "SARG", 'N', 0}, {22, "HEAD", 'L', 0}, {23, "SKUL", 'K', 0},
};

constexpr SpriteRow HereticRows[] = {
    {1, "PLAY", 'A', 0}, {2, "PLAY", 'A', 0}, {3, "PLAY", 'A', 0}, {4, "PLAY", 'A', 0},
    {5, "IMPX", 'A', 0}, {6, "HEAD", 'A', 0}, {7, "SRCR", 'A', 0}, {8, "BAGH", 'A', 0},
    {9, "MNTR", 'A', 0}, {10, "AMG1", 'A', 0}, {12, "AMG2", 'A', 0}, {13, "AMM1", 'A', 0},
    {15, "WZRD", 'A', 0}, {16, "AMM2", 'A', 0}, {17, "SKH1", 'A', 70}, {18, "AMC1", 'A', 0},
    {19, "AMC2", 'A', 0}, {20, "AMS1", 'A', 0}, {21, "AMS2", 'A', 0}, {22, "AMP1", 'A', 0},
    {23, "AMP2", 'A', 0}, {24, "SKH2", 'A', 60}, {25, "SKH3", 'A', 45}, {26, "SKH4", 'A', 35},
    {27, "SRTC", 'A', 0}, {28, "CHDL", 'A', 60}, {29, "SMPL", 'A', 0}, {30, "EGGC", 'A', 0},
    {31, "SHD2", 'A', 0}, {32, "SPHL", 'A', 0}, {33, "TRCH", 'A', 0}, {34, "FBMB", 'A', 0},
    {35, "SPMP", 'A', 0}, {36, "ATLP", 'A', 0}, {37, "STGS", 'A', 0}, {38, "STGL", 'A', 0},
    {39, "STCS", 'A', 36}, {40, "STCL", 'A', 68}, {44, "BARL", 'A', 0}, {45, "MUMM", 'A', 0},
    {46, "MUMM", 'A', 0}, {47, "BRPL", 'A', 0}, {48, "MOS1", 'A', 23}, {49, "MOS2", 'A', 27},
    {50, "WTRH", 'A', 0}, {51, "HCOR", 'A', 104}, {53, "WBLS", 'A', 0}, {54, "AMB1", 'A', 0},
    {55, "AMB2", 'A', 0}, {64, "KNIG", 'A', 0}, {65, "KNIG", 'A', 0}, {66, "IMPX", 'A', 0},
    {68, "MUMM", 'A', 0}, {69, "MUMM", 'A', 0}, {70, "BEAS", 'A', 0}, {73, "AKYY", 'A', 0},
    {75, "INVS", 'A', 0}, {76, "KFR1", 'A', 0}, {79, "BKYY", 'A', 0}, {80, "CKYY", 'A', 0},
    {81, "PTN1", 'A', 0}, {82, "PTN2", 'A', 0}, {83, "SOAR", 'A', 0}, {84, "INVU", 'A', 0},
    {85, "SHLD", 'A', 0}, {86, "PWBK", 'A', 0}, {87, "VLCO", 'A', 0}, {90, "CLNK", 'A', 0},
    {92, "SNKE", 'A', 0}, {94, "KGZB", 'A', 0}, {95, "KGZG", 'A', 0}, {96, "KGZY", 'A', 0},
    {2001, "WBOW", 'A', 0}, {2002, "WMCE", 'A', 0}, {2003, "WPHX", 'A', 0}, {2004, "WSKL", 'A', 0},
    {2005, "WGNT", 'A', 0}, {2035, "PPOD", 'A', 0},
};

bool HereticLoaded() {
  static MasterEntry* seenDirectory = nullptr;
  static bool heretic = false;
  if (seenDirectory != MasterDirectory) {
    seenDirectory = MasterDirectory;
    heretic = FindMasterEntry(MasterDirectory, "IMPXA1") != nullptr;
  }
  return heretic;
}

const SpriteRow* RowOf(int16_t type) {
  if (HereticLoaded()) {
    for (const SpriteRow& r : HereticRows)
      if (r.type == type) return &r;
  } else {
    for (const SpriteRow& r : DoomRows)
      if (r.type == type) return &r;
  }
  return nullptr;
}

// The frames of one sprite and frame letter: for rotation 1..8 the entry
// and whether it is mirrored; rotation 0 stands for all.
struct Frames {
  std::string name[9];
  bool flip[9] = {};
};

const Frames& FramesOf(const std::string& sprite, char frame) {
  static std::map<std::string, Frames> cache;
  static MasterEntry* seenDirectory = nullptr;
  if (seenDirectory != MasterDirectory) cache.clear(), seenDirectory = MasterDirectory;
  std::string key = sprite + frame;
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  Frames f;
  for (const std::string& n : EntryNamesStartingWith(sprite)) {
    for (int part = 0; part < 2; part++) {
      size_t at = 4 + part * 2;
      if (n.size() < at + 2 || n[at] != frame) continue;
      int rotation = n[at + 1] - '0';
      if (rotation < 0 || rotation > 8 || !f.name[rotation].empty()) continue;
      f.name[rotation] = n;
      f.flip[rotation] = part == 1;
    }
  }
  return cache[key] = f;
}

}  // namespace

bool IsMonsterType(int16_t type) {
  static constexpr int16_t Doom[] = {3004, 9, 3001, 3002, 58, 3006, 3005, 3003, 69, 68, 71,
                                     66,   67, 64, 65,   16, 7,    84,   72};
  static constexpr int16_t Heretic[] = {5, 6, 7, 9, 15, 45, 46, 64, 65, 66, 68, 69, 70, 90, 92};
  if (HereticLoaded()) return std::find(std::begin(Heretic), std::end(Heretic), type) != std::end(Heretic);
  return std::find(std::begin(Doom), std::end(Doom), type) != std::end(Doom);
}

const char* SpriteNameOf(int16_t type) {
  const SpriteRow* r = RowOf(type);
  return r ? r->sprite : nullptr;
}

SpriteChoice SpriteFor(int16_t type, double seenAngle) {
  SpriteChoice c;
  const SpriteRow* r = RowOf(type);
  if (!r) return c;
  const Frames& f = FramesOf(r->sprite, r->frame);
  int slot = 0;
  if (f.name[0].empty()) {
    // Eight sectors of 45 degrees, the first centred on the thing's face
    // turned towards the camera.
    double turns = (seenAngle + M_PI + M_PI / 8) / (2 * M_PI);
    turns -= std::floor(turns);
    slot = static_cast<int>(turns * 8) % 8 + 1;
    if (f.name[slot].empty()) return c;
  }
  c.picture = PictureEntry3D(f.name[slot]);
  c.flipped = f.flip[slot];
  c.hangs = r->hangs;
  return c;
}
