// Damaged levels and name entries, generated from fixed seeds: loading a
// level either gives arrays whose cross-references all lie in range, or ends
// through FatalError with a message that names the problem, with everything
// released. The name lists are built from whatever the entries hold.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include "level/level.h"
#include "level/texnames.h"
#include "platform/memory.h"
#include "support/damage.h"
#include "support/testenv.h"
#include "support/wadwriter.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

namespace {

constexpr const char* WadName = "LEVEL.WAD";
constexpr const char* PatchName = "PATCH.WAD";

// A texture directory entry: count, offsets, and each definition as its
// name followed by the bytes only the picture code reads.
std::vector<uint8_t> TextureLump(const std::vector<std::string>& names) {
  std::vector<uint8_t> out;
  PutInt32(out, static_cast<int32_t>(names.size()));
  for (size_t i = 0; i < names.size(); i++) PutInt32(out, static_cast<int32_t>(4 + 4 * names.size() + 22 * i));
  for (const std::string& n : names) {
    PutName8(out, n);
    out.insert(out.end(), 14, 0);
  }
  return out;
}

// Two rooms side by side, with a vertex in the middle and one at the end
// of VERTEXES that no linedef uses; then a second, smaller level that the
// first one's missing entries fall through to.
FixtureWad SyntheticWad() {
  FixtureWad w;
  w.type = "IWAD";
  w.Add("PLAYPAL", std::vector<uint8_t>(48, 1));
  std::vector<FixtureSideDef> sides(8);
  sides[2].sector = 1;
  for (int i = 5; i < 8; i++) sides[i].sector = 1;
  AddLevel(w, "E1M1", ThingsLump({{64, 64, 90, 1, 7}, {192, 64, 0, 3004, 7}, {10, 10, 0, 2035, 4}}),
           LineDefsLump({{0, 1, 1, 0, 0, 0, -1},
                         {1, 2, 4, 0, 0, 1, 2},
                         {2, 3, 1, 0, 0, 3, -1},
                         {3, 0, 1, 0, 0, 4, -1},
                         {1, 5, 1, 0, 0, 5, -1},
                         {5, 6, 1, 0, 0, 6, -1},
                         {6, 2, 1, 0, 0, 7, -1}}),
           SideDefsLump(sides),
           VertexesLump({{0, 0}, {128, 0}, {128, 128}, {0, 128}, {999, 999}, {256, 0}, {256, 128}, {5, 5}}),
           SectorsLump({{}, {}}));
  AddLevel(w, "E1M2", ThingsLump({{0, 0, 0, 1, 7}}), LineDefsLump({{0, 1, 1, 0, 0, 0, -1}}),
           SideDefsLump({{}}), VertexesLump({{0, 0}, {64, 64}}), SectorsLump({{}}));
  w.Add("TEXTURE1", TextureLump({"STARTAN3", "BRICK", "DOOR3"}));
  w.Add("TEXTURE2", TextureLump({"SKY1"}));
  w.Add("F1_START").Add("FLOOR00", std::vector<uint8_t>(64, 2)).Add("FLOOR04", std::vector<uint8_t>(64, 3));
  w.Add("F1_END").Add("F2_START").Add("LAVA1", std::vector<uint8_t>(64, 4)).Add("F2_END");
  return w;
}

// The same shape with real entries: the first two levels, both texture
// directories and a few flats of the freedoom IWAD.
FixtureWad RealEntriesWad() {
  static const RawWadFile real(FreedoomWad);
  FixtureWad w;
  w.type = "IWAD";
  auto take = [&](int index) { w.Add(real.dir[index].name, real.Data(index)); };
  take(real.Find("PLAYPAL"));
  for (const char* level : {"E1M1", "E1M2"}) {
    int marker = real.Find(level);
    for (int i = marker; i <= marker + 10; i++) take(i);
  }
  take(real.Find("TEXTURE1"));
  take(real.Find("TEXTURE2"));
  int flats = real.Find("F1_START");
  for (int i = flats; i <= flats + 4; i++) take(i);
  take(real.Find("F1_END"));
  w.Add("F2_START").Add("F2_END");
  return w;
}

int FindLump(const FixtureWad& w, const std::string& name, int from = 0) {
  for (size_t i = static_cast<size_t>(from); i < w.lumps.size(); i++)
    if (w.lumps[i].name == name) return static_cast<int>(i);
  return -1;
}

// A lump of the first level, by entry name.
FixtureLump* LevelLump(FixtureWad& w, const std::string& name) {
  int marker = FindLump(w, "E1M1");
  int at = marker < 0 ? -1 : FindLump(w, name, marker);
  return at < 0 ? nullptr : &w.lumps[static_cast<size_t>(at)];
}

int Records(FixtureWad& w, const char* name, int size) {
  FixtureLump* l = LevelLump(w, name);
  return l ? static_cast<int>(l->data.size()) / size : 0;
}

// Sets a 16-bit field of one random record of a level entry.
bool DamageField(Rng& rng, FixtureWad& w, const char* name, int size, int offset, int value) {
  FixtureLump* l = LevelLump(w, name);
  int n = l ? static_cast<int>(l->data.size()) / size : 0;
  if (n == 0) return false;
  Store16(l->data, static_cast<size_t>(rng.Below(n) * size + offset), value);
  return true;
}

const char* const LevelEntries[] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SECTORS"};
const int LevelRecordSizes[] = {ThingRecordSize, LineDefRecordSize, SideDefRecordSize, VertexRecordSize,
                                SectorRecordSize};

std::string DamageOnce(Rng& rng, FixtureWad& w) {
  switch (rng.Below(13)) {
    case 0:
    case 1: {
      int v = EdgeValue16(rng, Records(w, "VERTEXES", VertexRecordSize));
      DamageField(rng, w, "LINEDEFS", LineDefRecordSize, rng.Percent(50) ? 0 : 2, v);
      return "linedef vertex " + std::to_string(v);
    }
    case 2:
    case 3: {
      int s = EdgeValue16(rng, Records(w, "SIDEDEFS", SideDefRecordSize));
      DamageField(rng, w, "LINEDEFS", LineDefRecordSize, rng.Percent(50) ? 10 : 12, s);
      return "linedef sidedef " + std::to_string(s);
    }
    case 4: {
      int s = EdgeValue16(rng, Records(w, "SECTORS", SectorRecordSize));
      DamageField(rng, w, "SIDEDEFS", SideDefRecordSize, 28, s);
      return "sidedef sector " + std::to_string(s);
    }
    case 5: {
      // A size that is no multiple of the record size, or shorter than one.
      int k = rng.Below(5);
      FixtureLump* l = LevelLump(w, LevelEntries[k]);
      if (!l) return "nothing";
      int rec = LevelRecordSizes[k];
      size_t size = l->data.size();
      if (rng.Percent(30))
        size = static_cast<size_t>(rng.Below(rec));
      else if (rng.Percent(50) && size >= static_cast<size_t>(rec))
        size -= static_cast<size_t>(rng.Between(1, rec - 1));
      else
        size += static_cast<size_t>(rng.Between(1, rec - 1));
      l->data.resize(size, 0xA5);
      return std::string(LevelEntries[k]) + " of " + std::to_string(size) + " bytes";
    }
    case 6: {
      // A missing entry: the first of its name after the marker is then
      // the next level's.
      FixtureLump* l = LevelLump(w, LevelEntries[rng.Below(5)]);
      if (!l) return "nothing";
      std::string was = l->name;
      l->name = rng.Percent(50) ? "GONE" : "E1M2";
      return was + " renamed " + l->name;
    }
    case 7: {
      int marker = FindLump(w, "E1M1");
      if (marker < 0) return "nothing";
      size_t a = static_cast<size_t>(marker + rng.Between(1, 10)), b = static_cast<size_t>(marker + rng.Between(1, 10));
      std::swap(w.lumps[a], w.lumps[b]);
      return "level entries " + std::to_string(a) + " and " + std::to_string(b) + " swapped";
    }
    case 8: {
      int marker = FindLump(w, "E1M1");
      if (marker >= 0) w.lumps[static_cast<size_t>(marker)].name = "E1M9";
      return "no marker";
    }
    case 9: {
      int t = FindLump(w, rng.Percent(50) ? "TEXTURE1" : "TEXTURE2");
      if (t < 0) return "nothing";
      std::vector<uint8_t>& d = w.lumps[static_cast<size_t>(t)].data;
      if (d.size() < 4) return "nothing";
      int32_t count = Load32(d, 0);
      int32_t v = EdgeValue32(rng, count, static_cast<int64_t>(d.size() - 4) / 4);
      Store32(d, 0, v);
      return "texture count " + std::to_string(v);
    }
    case 10: {
      int t = FindLump(w, rng.Percent(50) ? "TEXTURE1" : "TEXTURE2");
      if (t < 0) return "nothing";
      std::vector<uint8_t>& d = w.lumps[static_cast<size_t>(t)].data;
      int32_t count = d.size() >= 4 ? Load32(d, 0) : 0;
      int room = static_cast<int>(std::min<int64_t>(count, (static_cast<int64_t>(d.size()) - 4) / 4));
      if (room <= 0) return "nothing";
      size_t at = 4 + 4 * static_cast<size_t>(rng.Below(room));
      int32_t v = rng.Percent(30) ? static_cast<int32_t>(d.size()) - rng.Between(0, 9)
                                  : EdgeValue32(rng, Load32(d, at), static_cast<int64_t>(d.size()));
      Store32(d, at, v);
      return "texture offset " + std::to_string(v);
    }
    case 11: {
      if (rng.Percent(50)) {
        int t = FindLump(w, rng.Percent(50) ? "TEXTURE1" : "TEXTURE2");
        if (t < 0) return "nothing";
        std::vector<uint8_t>& d = w.lumps[static_cast<size_t>(t)].data;
        d.resize(static_cast<size_t>(rng.Below(static_cast<int>(d.size()) + 1)));
        return "texture entry of " + std::to_string(d.size()) + " bytes";
      }
      static const char* markers[] = {"F1_START", "F1_END", "F2_START", "F2_END"};
      const char* m = markers[rng.Below(4)];
      int at = FindLump(w, m);
      if (at < 0) return "nothing";
      if (rng.Percent(50)) {
        w.lumps.erase(w.lumps.begin() + at);
        return std::string("no ") + m;
      }
      int other = FindLump(w, markers[rng.Below(4)]);
      if (other < 0) return "nothing";
      std::swap(w.lumps[static_cast<size_t>(at)], w.lumps[static_cast<size_t>(other)]);
      return std::string("flat markers swapped at ") + m;
    }
    default: {
      size_t at = static_cast<size_t>(rng.Below(static_cast<int>(w.lumps.size())));
      ScrambleBytes(rng, w.lumps[at].data, rng.Between(1, 6));
      return "scrambled " + w.lumps[at].name;
    }
  }
}

// Whether the whole message has the form of the printf format (whose
// conversions are all %d).
bool HasForm(const std::string& message, std::string format) {
  int a = 0, b = 0, c = 0, used = -1;
  format += "%n";
  std::sscanf(message.c_str(), format.c_str(), &a, &b, &c, &used);
  return used == static_cast<int>(message.size());
}

// The endings a damaged level may have: the loader's own refusals and the
// patch merge's.
bool IsClearLevelEnding(const std::string& message) {
  return HasForm(message, "linedef %d of level E1M1 refers to vertex %d, but the level has %d vertexes") ||
         HasForm(message, "linedef %d of level E1M1 refers to sidedef %d, but the level has %d sidedefs") ||
         HasForm(message, "sidedef %d of level E1M1 refers to sector %d, but the level has %d sectors") ||
         message == "level data not found" ||
         message.rfind("PATCH.WAD\" is not an understandable PWAD file (error with ", 0) == 0;
}

// Every reference of the loaded level names an object that exists.
void ExpectReferencesInRange() {
  RequireObjects(KindThing, KindLineDef, KindSideDef, KindVertex, KindSector);
  ASSERT_TRUE(ThingCount == 0 || ThingTable);
  ASSERT_TRUE(LineDefCount == 0 || LineDefTable);
  ASSERT_TRUE(SideDefCount == 0 || SideDefTable);
  ASSERT_TRUE(VertexCount == 0 || VertexTable);
  ASSERT_TRUE(SectorCount == 0 || SectorTable);
  for (int i = 0; i < LineDefCount; i++) {
    const LineDef& l = LineDefTable[i];
    ASSERT_TRUE(l.start >= 0 && l.start < VertexCount && l.end >= 0 && l.end < VertexCount) << "linedef " << i;
    ASSERT_TRUE(l.sidedef1 >= -1 && l.sidedef1 < SideDefCount) << "linedef " << i;
    ASSERT_TRUE(l.sidedef2 >= -1 && l.sidedef2 < SideDefCount) << "linedef " << i;
  }
  for (int i = 0; i < SideDefCount; i++)
    ASSERT_TRUE(SideDefTable[i].sector >= -1 && SideDefTable[i].sector < SectorCount) << "sidedef " << i;
  for (int i = 0; i < VertexCount; i++) {
    const Vertex& v = VertexTable[i];
    ASSERT_TRUE(v.x >= BoundsMinX && v.x <= BoundsMaxX && v.y >= BoundsMinY && v.y <= BoundsMaxY) << "vertex " << i;
  }
  RequireObjects(0);
}

void ExpectNameList(char** names, int16_t count) {
  ASSERT_TRUE(count == 0 || names);
  for (int i = 0; i < count; i++) {
    ASSERT_NE(names[i], nullptr);
    ASSERT_LE(std::strlen(names[i]), 8u);
    if (i > 0) {
      ASSERT_LE(std::strcmp(names[i - 1], names[i]), 0);
    }
  }
}

struct RobustLevel : testing::Test {
  ScratchDir scratch;
  size_t baseline = 0;
  void SetUp() override {
    ResetSwapSlots();
    baseline = PlatformBytesInUse();
  }
  void TearDown() override {
    ForgetLevel();
    ForgetWallTextureNames();
    ForgetFlatNames();
    CloseAllWads();
  }
};

TEST_F(RobustLevel, DamagedLevelsLoadInRangeOrEndWithAClearMessage) {
  const FixtureWad bases[] = {SyntheticWad(), RealEntriesWad()};
  SyntheticWad().Write(WadName);
  uint64_t loaded = 0, refused = 0;
  const SeedRange seeds = DamageSeeds(500);
  for (uint64_t seed = seeds.first; seed <= seeds.last; seed++) {
    Rng rng(seed);
    // As a patch WAD, the damaged file replaces the first level of a sound
    // main WAD; as the main WAD it is all there is.
    bool asPatch = rng.Percent(35);
    FixtureWad w = bases[rng.Below(2)];
    if (asPatch) w.type = "PWAD";
    std::string what;
    for (int n = rng.Between(1, 3); n > 0; n--) what += DamageOnce(rng, w) + "; ";
    SCOPED_TRACE("seed " + std::to_string(seed) + (asPatch ? " patch: " : " main: ") + what);
    w.Write(asPatch ? PatchName : WadName);
    auto mount = [&] {
      MountMainWad(WadName);
      if (asPatch) MountPatchWad(PatchName);
    };

    RunResult r = RunCaught([&] {
      mount();
      LoadLevel(1, 1);
    });
    if (r.status == -1) {
      loaded++;
      ExpectReferencesInRange();
      ForgetLevel();
      EXPECT_TRUE(ThingCount == 0 && LineDefCount == 0 && SideDefCount == 0 && VertexCount == 0 &&
                  SectorCount == 0);
    } else {
      refused++;
      ASSERT_EQ(r.status, 5) << r.out;
      EXPECT_TRUE(IsClearLevelEnding(FatalMessage(r.out))) << r.out;
      EXPECT_EQ(LineDefTable, nullptr);
    }
    CloseAllWads();
    ASSERT_EQ(PlatformBytesInUse(), baseline) << "memory left behind";

    // Whatever the texture directories and flat markers hold, the lists
    // are built from what can be read.
    r = RunCaught([&] {
      mount();
      LoadWallTextureNames();
      LoadFlatNames();
    });
    if (r.status == -1) {
      ExpectNameList(WallTextureNames, WallTextureCount);
      ExpectNameList(FlatNames, FlatCount);
      EXPECT_GE(WallTextureCount, 1);
      ForgetWallTextureNames();
      ForgetFlatNames();
    } else {
      EXPECT_TRUE(asPatch && IsClearLevelEnding(FatalMessage(r.out))) << r.out;
    }
    CloseAllWads();
    ASSERT_EQ(PlatformBytesInUse(), baseline) << "memory left behind";
    if (HasFatalFailure()) return;
  }
  const uint64_t runs = seeds.last - seeds.first + 1;
  EXPECT_GT(loaded * 8, runs);
  EXPECT_GT(refused * 8, runs);
}

// A WAD that loses its data after it was mounted (rewritten by another
// program, say) ends every reader with the read error, and what the reader
// had allocated is released with the rest.
TEST_F(RobustLevel, FileCutShortAfterMountingIsAReadErrorWithNothingLeft) {
  RealEntriesWad().Write(WadName);
  for (int reader = 0; reader < 2; reader++) {
    SCOPED_TRACE(reader == 0 ? "level" : "texture names");
    RunResult r = RunCaught([&] {
      MountMainWad(WadName);
      // Cut the file just after the first level's linedefs begin, and
      // within TEXTURE1's names.
      MasterEntry* cut = FindMasterEntry(MasterDirectory, reader == 0 ? "LINEDEFS" : "TEXTURE1");
      ASSERT_EQ(::truncate(WadName, cut->dir.start + cut->dir.size / 2), 0);
      if (reader == 0)
        LoadLevel(1, 1);
      else
        LoadWallTextureNames();
    });
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(FatalMessage(r.out), "error reading from \"LEVEL.WAD\"") << r.out;
    EXPECT_EQ(PlatformBytesInUse(), baseline);
    RealEntriesWad().Write(WadName);
  }
}

}  // namespace
