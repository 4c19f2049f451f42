// The game's pictures decoded straight from a WAD file, without any of the
// program's own readers: what the picture tests compare the screen with.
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
  int32_t I32(size_t at) const;
  int I16(size_t at) const;
  // The first entry of the name, as a lookup from the directory's head finds it.
  const Entry* Find(const std::string& name) const;
  // The names of the non-empty entries strictly between two markers.
  std::vector<std::string> Between(const std::string& first, const std::string& last) const;
};

// A picture as (column, row) -> palette index of its opaque pixels; width
// and height from its header. Empty when the entry is missing.
using DecodedPicture = std::map<std::pair<int, int>, int>;
DecodedPicture DecodePicture(const RawWad& wad, const std::string& name, int* width, int* height);

// A wall texture of TEXTURE1 as the game composes it (later patches over
// earlier ones), cut to at most maxWidth x maxHeight: row-major palette
// indexes, -1 where no patch covers it. False when there is no such texture.
bool ComposeTexture(const RawWad& wad, const std::string& name, int maxWidth, int maxHeight, int* width,
                    int* height, std::vector<int>* pixels, int* patchCount = nullptr);

// The name of PNAMES entry k, upper-cased.
std::string PatchNameOf(const RawWad& wad, int k);
