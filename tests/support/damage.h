// Deterministic damage for the robustness tests: a small random generator
// of our own (a seed gives the same cases with any standard library), the
// field values that tend to break readers, real entries taken from an IWAD,
// and a way to run one operation and see how it ended.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Rng {
  uint64_t state;
  explicit Rng(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  uint32_t Next();
  int Below(int n);                    // 0 .. n-1; 0 when n <= 0
  int Between(int lo, int hi);         // lo .. hi inclusive
  bool Percent(int p) { return Below(100) < p; }
};

// The seeds a randomized test runs: 1 .. fallback, or the range that
// ZANT_DAMAGE_SEEDS ("count" or "first-last") names, for longer runs by hand.
struct SeedRange {
  uint64_t first, last;
};
SeedRange DamageSeeds(uint64_t fallback);

// A 32-bit field value near the edges that matter for a field whose sound
// value is `reference` in a file of `limit` bytes: 0, -1, the extremes,
// the limit and its neighbours, the reference shifted a little, or noise.
int32_t EdgeValue32(Rng& rng, int64_t reference, int64_t limit);
// The same for a 16-bit object number into an array of `count` objects.
int EdgeValue16(Rng& rng, int count);

int32_t Load32(const std::vector<uint8_t>& b, size_t at);
void Store32(std::vector<uint8_t>& b, size_t at, int32_t v);
int Load16(const std::vector<uint8_t>& b, size_t at);
void Store16(std::vector<uint8_t>& b, size_t at, int v);

// Flips, overwrites or shifts a few bytes somewhere in the buffer.
void ScrambleBytes(Rng& rng, std::vector<uint8_t>& b, int times);

// A WAD file as bytes with its directory decoded, read without the
// program's own reader so that tests can take real entries from it.
struct RawWadFile {
  struct Entry {
    std::string name;
    int32_t start, size;
  };
  std::vector<uint8_t> bytes;
  std::vector<Entry> dir;
  explicit RawWadFile(const std::string& path);
  // The index of the first entry of that name at or after `from`; -1 if none.
  int Find(const std::string& name, int from = 0) const;
  std::vector<uint8_t> Data(int index) const;
};

// How one operation ended: status -1 when it returned, else the exit
// status it asked for; `out` holds what it printed.
struct RunResult {
  int status;
  std::string out;
};
RunResult RunCaught(const std::function<void()>& fn);
// The text between "Program Error: *** " and " ***" in a fatal exit's
// output, or "" when there is none.
std::string FatalMessage(const std::string& out);
