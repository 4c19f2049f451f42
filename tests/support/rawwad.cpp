#include "support/rawwad.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>

RawWad::RawWad(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return;
  std::fseek(f, 0, SEEK_END);
  file.resize(static_cast<size_t>(std::ftell(f)));
  std::fseek(f, 0, SEEK_SET);
  if (std::fread(file.data(), 1, file.size(), f) != file.size()) file.clear();
  std::fclose(f);
  ReadDirectory();
}

RawWad::RawWad(std::vector<uint8_t> bytes) : file(std::move(bytes)) { ReadDirectory(); }

void RawWad::ReadDirectory() {
  if (file.size() < 12) return;
  const int32_t count = I32(4);
  int64_t at = I32(8);
  for (int32_t i = 0; i < count && at >= 0 && size_t(at) + 16 <= file.size(); i++, at += 16) {
    char name[9] = {};
    std::memcpy(name, &file[size_t(at) + 8], 8);
    dir.push_back({name, I32(size_t(at)), I32(size_t(at) + 4)});
  }
}

int32_t WadInt32(const std::vector<uint8_t>& b, size_t at) {
  return int32_t(uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 |
                 uint32_t(b.at(at + 3)) << 24);
}

std::vector<EntryBytes> EntriesOf(const std::vector<uint8_t>& wad) {
  const RawWad raw(wad);
  std::vector<EntryBytes> entries;
  for (const RawWad::Entry& e : raw.dir) {
    EntryBytes entry{e.name, e.start, e.size, {}};
    if (e.start >= 0 && e.size >= 0 && size_t(e.start) + size_t(e.size) <= wad.size())
      entry.data.assign(wad.begin() + e.start, wad.begin() + e.start + e.size);
    entries.push_back(entry);
  }
  return entries;
}

std::vector<EntryBytes> LevelOf(const std::vector<EntryBytes>& entries, const std::string& marker) {
  for (size_t i = 0; i < entries.size(); i++)
    if (entries[i].name == marker)
      return std::vector<EntryBytes>(entries.begin() + i, entries.begin() + std::min(entries.size(), i + 11));
  return {};
}

int32_t RawWad::I32(size_t at) const { return WadInt32(file, at); }

int RawWad::I16(size_t at) const { return int16_t(file[at] | file[at + 1] << 8); }

const RawWad::Entry* RawWad::Find(const std::string& name) const {
  for (const Entry& e : dir)
    if (e.name == name) return &e;
  return nullptr;
}

std::vector<std::string> RawWad::Between(const std::string& first, const std::string& last) const {
  std::vector<std::string> names;
  bool inside = false;
  for (const Entry& e : dir) {
    if (inside && e.name == last) break;
    if (inside && e.size > 0) names.push_back(e.name);
    if (e.name == first) inside = true;
  }
  return names;
}

DecodedPicture DecodePicture(const RawWad& wad, const std::string& name, int* width, int* height) {
  DecodedPicture pixels;
  const RawWad::Entry* e = wad.Find(name);
  if (!e) return pixels;
  const size_t base = size_t(e->start);
  *width = wad.I16(base);
  *height = wad.I16(base + 2);
  for (int col = 0; col < *width; col++) {
    size_t at = base + size_t(wad.I32(base + 8 + 4 * size_t(col)));
    while (wad.file[at] != 255) {
      int top = wad.file[at], n = wad.file[at + 1];
      for (int j = 0; j < n; j++) pixels[{col, top + j}] = wad.file[at + 3 + size_t(j)];
      at += size_t(n) + 4;
    }
  }
  return pixels;
}

std::string PatchNameOf(const RawWad& wad, int k) {
  const RawWad::Entry* pnames = wad.Find("PNAMES");
  if (!pnames) return "";
  char name[9] = {};
  std::memcpy(name, &wad.file[size_t(pnames->start) + 4 + 8 * size_t(k)], 8);
  for (char* c = name; *c; c++) *c = char(std::toupper(static_cast<unsigned char>(*c)));
  return name;
}

std::vector<size_t> TextureDefinitions(const RawWad& wad) {
  std::vector<size_t> definitions;
  for (const char* list : {"TEXTURE1", "TEXTURE2"}) {
    const RawWad::Entry* e = wad.Find(list);
    if (!e) continue;
    const size_t base = size_t(e->start);
    const int32_t count = wad.I32(base);
    for (int32_t i = 0; i < count; i++) definitions.push_back(base + size_t(wad.I32(base + 4 + 4 * size_t(i))));
  }
  return definitions;
}

bool ComposeTexture(const RawWad& wad, const std::string& name, int maxWidth, int maxHeight, int* width,
                    int* height, std::vector<int>* pixels, int* patchCount) {
  for (const size_t def : TextureDefinitions(wad)) {
    char raw[9] = {};
    std::memcpy(raw, &wad.file[def], 8);
    if (name != raw) continue;
    *width = std::min(wad.I16(def + 12), maxWidth);
    *height = std::min(wad.I16(def + 14), maxHeight);
    const int patches = wad.I16(def + 20);
    if (patchCount) *patchCount = patches;
    pixels->assign(size_t(*width) * size_t(*height), -1);
    for (int p = 0; p < patches; p++) {
      const size_t at = def + 22 + 10 * size_t(p);
      const int xo = wad.I16(at), yo = wad.I16(at + 2);
      int pw = 0, ph = 0;
      for (const auto& [pos, colour] : DecodePicture(wad, PatchNameOf(wad, wad.I16(at + 4)), &pw, &ph)) {
        const int x = xo + pos.first, y = yo + pos.second;
        if (x >= 0 && x < *width && y >= 0 && y < *height) (*pixels)[size_t(y) * size_t(*width) + size_t(x)] = colour;
      }
    }
    return true;
  }
  return false;
}
