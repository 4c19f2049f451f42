/*
 * Turns a seed into repeatable damage and captures how the operation fed with it ended. The value
 * pickers and ScrambleBytes draw from a generator passed by reference, so adding or reordering a
 * call changes the values that follow for the same seed. Numbers are loaded and stored low byte
 * first, at offsets the caller must keep inside the buffer. FatalMessage works on the output that
 * RunCaught collects.
 */
#include "support/damage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/testenv.h"
#include "support/wadwriter.h"

uint32_t Rng::Next() {
  // splitmix64: tiny, well mixed, and the same everywhere.
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

int Rng::Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint32_t>(n)); }

int Rng::Between(int lo, int hi) { return lo + Below(hi - lo + 1); }

SeedRange DamageSeeds(uint64_t fallback) {
  SeedRange range{1, fallback};
  if (const char* text = std::getenv("ZANT_DAMAGE_SEEDS")) {
    unsigned long long a = 0, b = 0;
    // "5-9" gives 5 to 9 and "20" gives 1 to 20. A reversed "9-5" falls through to the second
    // form, which reads the 9 and gives 1 to 9; "0" or plain text keeps the fallback.
    if (std::sscanf(text, "%llu-%llu", &a, &b) == 2 && a <= b)
      range = {a, b};
    else if (std::sscanf(text, "%llu", &a) == 1 && a > 0)
      range = {1, a};
  }
  return range;
}

namespace {

// The callers' sums are made in 64 bits and cut off here, so a limit of 2147483640 plus 20 becomes
// INT32_MAX instead of wrapping to a negative value.
int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

int32_t EdgeValue32(Rng& rng, int64_t reference, int64_t limit) {
  switch (rng.Below(12)) {
    case 0: return 0;
    case 1: return -1;
    case 2: return INT32_MIN;
    case 3: return INT32_MAX;
    case 4: return Clamp32(limit);
    case 5: return Clamp32(limit - rng.Between(1, 20));
    case 6: return Clamp32(limit + rng.Between(1, 20));
    case 7: return Clamp32(reference + rng.Between(-20, 20));
    case 8: return Clamp32(reference * 2 + 1);
    case 9: return Clamp32(-reference);
    // Cut to 16 bits, these values become 0 to 15.
    case 10: return 65536 + rng.Below(16);
    default: return static_cast<int32_t>(rng.Next());
  }
}

int EdgeValue16(Rng& rng, int count) {
  switch (rng.Below(10)) {
    case 0: return -1;
    case 1: return -2;
    case 2: return -32768;
    case 3: return 32767;
    case 4: return count;
    case 5: return count + 1;
    case 6: return count > 0 ? count - 1 : 0;
    case 7: return rng.Below(count > 0 ? count : 1);
    case 8: return count + rng.Between(2, 300);
    default: return static_cast<int16_t>(rng.Next());
  }
}

int32_t Load32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
                              static_cast<uint32_t>(b[at + 2]) << 16 |
                              static_cast<uint32_t>(b[at + 3]) << 24);
}

void Store32(std::vector<uint8_t>& b, size_t at, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; i++) b[at + i] = static_cast<uint8_t>(u >> (8 * i));
}

int Load16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int16_t>(static_cast<uint16_t>(b[at] | b[at + 1] << 8));
}

void Store16(std::vector<uint8_t>& b, size_t at, int v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void ScrambleBytes(Rng& rng, std::vector<uint8_t>& b, int times) {
  // Erasing can empty the buffer midway, so emptiness is tested again on each turn.
  for (int t = 0; t < times && !b.empty(); t++) {
    size_t at = static_cast<size_t>(rng.Below(static_cast<int>(b.size())));
    switch (rng.Below(4)) {
      case 0: b[at] ^= static_cast<uint8_t>(1u << rng.Below(8)); break;
      case 1: b[at] = static_cast<uint8_t>(rng.Next()); break;
      case 2: b[at] = rng.Percent(50) ? 0x00 : 0xFF; break;
      default: b.erase(b.begin() + static_cast<std::ptrdiff_t>(at)); break;
    }
  }
}

RawWadFile::RawWadFile(const std::string& path) : bytes(ReadWholeFile(path)) {
  int32_t n = Load32(bytes, 4), at = Load32(bytes, 8);
  for (int32_t i = 0; i < n; i++) {
    size_t e = static_cast<size_t>(at) + 16u * static_cast<size_t>(i);
    // A name of 8 letters fills its field and has no terminator, so the length is capped at 8.
    const char* name = reinterpret_cast<const char*>(&bytes[e + 8]);
    dir.push_back({std::string(name, strnlen(name, 8)), Load32(bytes, e), Load32(bytes, e + 4)});
  }
}

// Names such as THINGS repeat for each level, so pass the level marker's index as `from` to get
// that level's entry.
int RawWadFile::Find(const std::string& name, int from) const {
  for (size_t i = static_cast<size_t>(from); i < dir.size(); i++)
    if (dir[i].name == name) return static_cast<int>(i);
  return -1;
}

// The result is a copy, so damaging it leaves `bytes` intact. The index must be a valid one: the
// -1 of a failed Find is not.
std::vector<uint8_t> RawWadFile::Data(int index) const {
  const Entry& e = dir[static_cast<size_t>(index)];
  return {bytes.begin() + e.start, bytes.begin() + e.start + e.size};
}

RunResult RunCaught(const std::function<void()>& fn) {
  testing::internal::CaptureStdout();
  int status = CatchExit(fn);
  return {status, testing::internal::GetCapturedStdout()};
}

std::string FatalMessage(const std::string& out) {
  const std::string open = "Program Error: *** ";
  size_t from = out.find(open);
  if (from == std::string::npos) return "";
  from += open.size();
  // The search starts past the opening, whose own " ***" would otherwise match as the end.
  size_t to = out.find(" ***", from);
  return to == std::string::npos ? "" : out.substr(from, to - from);
}
