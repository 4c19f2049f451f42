// WAD files read straight from their bytes, without any of the program's own
// readers: the directories and entries the save and rebuild tests compare,
// and the game's pictures decoded for the picture tests to compare the
// screen with.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct RawWad {
  struct Entry {
    std::string name;
    int32_t start = 0, size = 0;
  };
  std::vector<uint8_t> file;
  std::vector<Entry> dir;

  explicit RawWad(const char* path);   // empty when it cannot be read
  explicit RawWad(std::vector<uint8_t> bytes);
  int32_t I32(size_t at) const;
  int I16(size_t at) const;
  // The first entry of the name, as a lookup from the directory's head finds it.
  const Entry* Find(const std::string& name) const;
  // The names of the non-empty entries strictly between two markers.
  std::vector<std::string> Between(const std::string& first, const std::string& last) const;

 private:
  void ReadDirectory();   // as far as its entries lie inside the file
};

// A little-endian 32-bit value of the bytes at `at`.
int32_t WadInt32(const std::vector<uint8_t>& bytes, size_t at);

// An entry of a WAD with its bytes (none when they do not lie inside the
// file); two are the same when their names and bytes are.
struct EntryBytes {
  std::string name;
  int32_t start = 0, size = 0;
  std::vector<uint8_t> data;
  bool operator==(const EntryBytes& o) const { return name == o.name && data == o.data; }
};
// Every entry of the WAD bytes, in directory order.
std::vector<EntryBytes> EntriesOf(const std::vector<uint8_t>& wad);
// The level marker and the ten entries after it (fewer at the directory's
// end), or none.
std::vector<EntryBytes> LevelOf(const std::vector<EntryBytes>& entries, const std::string& marker);

// A picture as (column, row) -> palette index of its opaque pixels; width
// and height from its header. Empty when the entry is missing.
using DecodedPicture = std::map<std::pair<int, int>, int>;
DecodedPicture DecodePicture(const RawWad& wad, const std::string& name, int* width, int* height);

// Where each wall texture definition starts in wad.file (its name first),
// those of TEXTURE1 and then those of TEXTURE2, in their order.
std::vector<size_t> TextureDefinitions(const RawWad& wad);

// A wall texture of TEXTURE1 or TEXTURE2 (looked up in that order) as the game composes it (later patches over
// earlier ones), cut to at most maxWidth x maxHeight: row-major palette
// indexes, -1 where no patch covers it. False when there is no such texture.
bool ComposeTexture(const RawWad& wad, const std::string& name, int maxWidth, int maxHeight, int* width,
                    int* height, std::vector<int>* pixels, int* patchCount = nullptr);

// The name of PNAMES entry k, upper-cased.
std::string PatchNameOf(const RawWad& wad, int k);
