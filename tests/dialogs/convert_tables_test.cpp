// The Doom conversion's rules checked whole: the tables below are written
// out row by row as the conversion is documented, read by a small
// interpreter of their own, and compared with the conversion on names made
// to hit every row (and on random ones), and on every thing type.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "dialogs/convert.h"

namespace {

// One test on a stored byte: c<position> is one of `bytes` ('\0' for zero).
struct Test {
  int position;
  std::string bytes;
};
// A row: all its tests hold (or any of them, for an "or" row); `result` is
// the new name, "" when the name is kept.
struct Row {
  std::vector<Test> tests;
  std::string result;
  bool either = false;
  bool ceilingOnly = false;
};
const std::string Zero(1, '\0');
Row Or(std::vector<Test> tests, std::string result) { return Row{std::move(tests), std::move(result), true}; }

bool Matches(const Row& row, const std::string& name, bool ceiling) {
  if (row.ceilingOnly && !ceiling) return false;
  if (row.tests.empty()) return true;   // anything else
  for (const Test& t : row.tests) {
    const bool ok = t.bytes.find(name[t.position]) != std::string::npos;
    if (row.either && ok) return true;
    if (!row.either && !ok) return false;
  }
  return !row.either;
}

// The first matching row of the tables, in order; -1 when none.
int FirstRow(const std::vector<const std::vector<Row>*>& tables, const std::string& name, bool ceiling,
             const Row** found) {
  int index = 0;
  for (const auto* table : tables)
    for (const Row& row : *table) {
      if (Matches(row, name, ceiling)) {
        *found = &row;
        return index;
      }
      index++;
    }
  return -1;
}

const std::vector<Row> SharedWallRows = {
    {{{0, "C"}, {1, "R"}}, "METL2"},
    {{{0, "C"}, {1, "r"}}, "METL2"},
    {{{0, "S"}, {1, "W"}}, "SW1OFF"},
    {{{0, "W"}, {3, "D"}}, "WOODWL"},
    {{{0, "E"}, {4, "D"}}, "DOOREXIT"},
};
const std::vector<Row> UpperRows = {
    {{{3, "D"}, {6, "R"}}, "DOORSTON"},
    Or({{0, "-"}, {1, Zero}}, ""),
    {{}, "BRWNRCKS"},
};
const std::vector<Row> LowerRows = {
    Or({{0, "-"}, {1, Zero}}, ""),
    {{}, "LAVA1"},
};
const std::vector<Row> MiddleRows = {
    {{{3, "B"}, {5, "G"}}, "GATMETL5"},
    {{{3, "S"}, {6, "L"}}, "WDGAT64"},
    {{{0, "M"}, {2, "D"}}, "GATMETL5"},
    {{{1, "P"}, {7, "3456"}}, "SAINT1"},
    {{{0, "M"}, {7, "E"}}, "STNGLS2"},
    {{{0, "M"}, {7, "2"}}, "STNGLS3"},
    {{{0, "M"}, {7, "3"}}, "STNGLS1"},
    {{{0, "L"}, {4, "RB345"}}, "MOSAIC1"},
    {{{0, "F"}, {1, "I"}}, "REDWALL"},
    {{{0, "D"}, {4, "1"}}, "DOORWOOD"},
    {{{0, "D"}, {4, "3"}}, "DOORSTON"},
    {{{0, "D"}, {4, "H"}}, "DOORWOOD"},
    {{{0, "D"}, {4, "S"}}, "WOODWL"},
    {{{0, "D"}, {4, "T"}}, "WOODWL"},
    Or({{0, "-"}, {1, Zero}}, ""),
    {{}, "GRSTNPB"},
};
// The last row differs for ceilings and floors; it is handled apart.
const std::vector<Row> FlatRows = {
    {{{0, "N"}}, "FLTSLUD1"},
    {{{1, "W"}}, "FLTWAWA1"},
    {{{0, "B"}}, "FLTSLUD1"},
    {{{0, "L"}}, "FLTLAVA1"},
    {{{0, "G"}}, "FLTTELE1"},
    {{{4, "1"}, {6, "1"}}, "FLOOR10"},
    {{{3, "1"}, {5, "1"}}, "FLOOR24"},
    {{{3, "1"}, {5, "2"}}, "FLOOR21"},
    {{{3, "1"}, {5, "3"}}, "FLOOR23"},
    {{{3, "1"}, {5, "4"}}, "FLOOR22"},
    {{{3, "1"}, {5, "5"}}, "FLOOR18"},
    {{{3, "1"}, {5, "6"}}, "FLOOR19"},
    {{{4, "2"}, {5, "2"}}, "FLOOR16"},
    {{{3, "T"}, {4, "5"}}, "FLOOR17"},
    {{{4, "5"}, {6, "1"}}, "FLOOR12"},
    {{{4, "5"}, {6, "2"}}, "FLOOR11"},
    {{{4, "5"}, {6, "3"}}, "FLOOR09"},
    {{{4, "1"}, {5, "4"}}, "FLOOR16"},
    {{{5, "1"}, {7, "1"}}, "FLOOR16"},
    {{{5, "1"}, {7, "6"}}, "FLOOR09"},
    {{{5, "1"}, {7, "7"}}, "FLOOR09"},
    {{{5, "4"}, {7, "8"}}, "FLOOR28"},
    {{{5, "5"}, {7, "1"}}, "FLOOR29"},
    {{{5, "6"}, {7, "1"}}, "FLOOR09"},
    {{{5, "7"}, {7, "2"}}, "FLOOR18"},
    {{{4, "1"}, {6, "2"}}, "FLOOR08"},
    {{{4, "1"}, {6, "3"}}, "FLOOR08"},
    {{{1, "_"}, {2, "S"}}, "", false, true},   // the sky, on ceilings only
};

// Every byte any test names, some others and zero: the pool names are made of.
std::string Alphabet() {
  std::set<char> chars = {'A', 'K', 'Q', 'X', '0', '9', '_', '-', '\0'};
  for (const auto* table : {&SharedWallRows, &UpperRows, &LowerRows, &MiddleRows, &FlatRows})
    for (const Row& row : *table)
      for (const Test& t : row.tests) chars.insert(t.bytes.begin(), t.bytes.end());
  return std::string(chars.begin(), chars.end());
}

// Random names, and for every row names that meet its tests (each byte of
// each test in turn) with the other positions random.
std::vector<std::string> Names(const std::vector<const std::vector<Row>*>& tables) {
  std::mt19937 rng(2024);
  const std::string alphabet = Alphabet();
  auto randomName = [&] {
    std::string name(8, '\0');
    for (char& c : name) c = alphabet[rng() % alphabet.size()];
    return name;
  };
  std::vector<std::string> names;
  for (int n = 0; n < 3000; n++) names.push_back(randomName());
  for (const auto* table : tables)
    for (const Row& row : *table)
      for (int round = 0; round < 40; round++) {
        std::string name = randomName();
        for (const Test& t : row.tests) {
          name[t.position] = t.bytes[(round + t.position) % t.bytes.size()];
          if (row.either) break;   // one test of an "or" row is enough
        }
        names.push_back(name);
      }
  return names;
}

std::string Shown(const std::string& name) {
  std::string s;
  for (char c : name) s += c ? std::string(1, c) : std::string("\\0");
  return s;
}

std::string Result(const char* converted) { return converted ? converted : ""; }

}  // namespace

TEST(ConvertTables, EveryRowOfTheRuleTables) {
  // Wall textures: the shared rows first, then the part's own.
  struct Part { WallPart part; const char* what; const std::vector<Row>* own; };
  const Part parts[] = {{WallPart::Upper, "upper", &UpperRows},
                        {WallPart::Lower, "lower", &LowerRows},
                        {WallPart::Middle, "middle", &MiddleRows}};
  for (const Part& p : parts) {
    const std::vector<const std::vector<Row>*> tables = {&SharedWallRows, p.own};
    std::set<int> hit;
    for (const std::string& name : Names(tables)) {
      const Row* row = nullptr;
      const int index = FirstRow(tables, name, false, &row);
      ASSERT_GE(index, 0) << "the tables end with \"anything else\"";
      hit.insert(index);
      EXPECT_EQ(Result(ConvertedWallTexture(name.data(), p.part)), row->result)
          << p.what << " texture " << Shown(name) << ", row " << index;
    }
    EXPECT_EQ(hit.size(), SharedWallRows.size() + p.own->size()) << p.what << ": a row no name reached";
  }

  // Flats: the last row gives FLOOR25 on ceilings and FLOOR04 on floors.
  const std::vector<const std::vector<Row>*> flatTables = {&FlatRows};
  for (bool ceiling : {true, false}) {
    std::set<int> hit;
    for (const std::string& name : Names(flatTables)) {
      const Row* row = nullptr;
      const int index = FirstRow(flatTables, name, ceiling, &row);
      const std::string want = index >= 0 ? row->result : ceiling ? "FLOOR25" : "FLOOR04";
      hit.insert(index);
      EXPECT_EQ(Result(ConvertedFlat(name.data(), ceiling)), want)
          << (ceiling ? "ceiling " : "floor ") << Shown(name) << ", row " << index;
    }
    // Every row and the default (-1); the sky row only on ceilings.
    EXPECT_EQ(hit.size(), FlatRows.size() + 1 - (ceiling ? 0 : 1)) << (ceiling ? "ceilings" : "floors");
  }

  // Things: every listed type, then every other type in a wide range.
  struct ThingRow { std::vector<int> doom; int type, added; };   // type 0: unchanged
  const ThingRow thingRows[] = {
      {{1, 2, 3, 4, 8, 11, 14, 2001, 2005}, 0, 0},
      {{9}, 10, 66},
      {{3004}, 18, 5},
      {{2048}, 12, 55},
      {{3006}, 66, 0},
      {{3001}, 45, 0},
      {{3002}, 68, 0},
      {{58}, 69, 0},
      {{3005}, 15, 0},
      {{3003}, 65, 0},
      {{7, 16}, 6, 0},
      {{2035}, 2035, 0},
      {{30, 31, 32, 33, 36, 37}, 44, 0},
      {{41}, 74, 0},
      {{48}, 47, 0},
      {{43, 47}, 37, 0},
      {{54}, 38, 0},
      {{35, 44, 45, 46, 55, 56, 57, 2028}, 27, 0},
      {{42}, 76, 0},
      {{49, 50, 51, 52, 53, 59, 60, 61, 62, 63}, 17, 0},
      {{5, 40}, 79, 0},
      {{6, 39}, 80, 0},
      {{13, 38}, 73, 0},
      {{2015}, 24, 0},
      {{2011, 2014}, 81, 0},
      {{2018}, 85, 0},
      {{2019}, 31, 0},
      {{2012}, 82, 0},
      {{2013}, 32, 0},
      {{2026}, 35, 0},
      {{2024}, 75, 0},
      {{2023}, 86, 0},
      {{2022}, 84, 0},
      {{2045}, 33, 0},
      {{2002}, 53, 0},
      {{2003}, 2003, 0},
      {{2004}, 2002, 0},
      {{2006}, 2004, 0},
      {{2007}, 12, 0},
      {{2008}, 18, 0},
      {{2049}, 19, 0},
      {{2010}, 22, 0},
      {{2046}, 23, 0},
      {{2047}, 16, 0},
      {{17}, 21, 0},
      {{2025}, 83, 0},
  };
  std::map<int, ThingConversion> listed;
  for (const ThingRow& row : thingRows)
    for (int doom : row.doom) {
      ASSERT_EQ(listed.count(doom), 0u) << "type " << doom << " listed twice";
      listed[doom] = ThingConversion{int16_t(row.type ? row.type : doom), int16_t(row.added)};
    }
  std::vector<int> types;
  for (int t = -300; t <= 5000; t++) types.push_back(t);
  for (int t : {-32768, -32767, 32766, 32767}) types.push_back(t);
  for (int t : types) {
    const auto it = listed.find(t);
    const ThingConversion want = it != listed.end() ? it->second : ThingConversion{81, 0};
    const ThingConversion got = ConvertedThing(static_cast<int16_t>(t));
    EXPECT_EQ(got.type, want.type) << "type " << t;
    EXPECT_EQ(got.added, want.added) << "type " << t;
  }
}
