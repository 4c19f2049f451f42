// Object swapping: the five editable arrays of the level move to temporary
// files when memory runs out and come back when an operation asks for them.
#include "wad/swap.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "level/level.h"
#include "platform/files.h"
#include "shell/shell.h"
#include "wad/memory.h"

SwapSlot SwapSlots[5] = {{false, "..."}, {false, "..."}, {false, "..."}, {false, "..."}, {false, "..."}};
void (*SwapChunkHook)(bool writing, size_t bytes) = nullptr;

namespace {

// The swap file holds the array exactly as it lies in memory, so the
// in-memory records must have the size of the WAD records.
static_assert(sizeof(Thing) == ThingRecordSize);
static_assert(sizeof(LineDef) == LineDefRecordSize);
static_assert(sizeof(SideDef) == SideDefRecordSize);
static_assert(sizeof(Vertex) == VertexRecordSize);
static_assert(sizeof(Sector) == SectorRecordSize);

// One swappable kind: where its array and count live.
struct SwapKind {
  int kind;
  void** table;
  int16_t* count;
  size_t recordSize;
};

// In slot order: Thing, LineDef, SideDef, Vertex, Sector.
SwapKind Kinds[5] = {
    {KindThing, reinterpret_cast<void**>(&ThingTable), &ThingCount, sizeof(Thing)},
    {KindLineDef, reinterpret_cast<void**>(&LineDefTable), &LineDefCount, sizeof(LineDef)},
    {KindSideDef, reinterpret_cast<void**>(&SideDefTable), &SideDefCount, sizeof(SideDef)},
    {KindVertex, reinterpret_cast<void**>(&VertexTable), &VertexCount, sizeof(Vertex)},
    {KindSector, reinterpret_cast<void**>(&SectorTable), &SectorCount, sizeof(Sector)},
};

int SlotOfKind(int kind) {
  for (int i = 0; i < 5; i++)
    if (Kinds[i].kind == kind) return i;
  return -1;
}

size_t ArrayBytes(const SwapKind& k) { return static_cast<size_t>(*k.count) * k.recordSize; }

// A swap-out that fails leaves the array resident; its half-written file
// would only be litter, so it goes before the program ends.
[[noreturn]] void FailSwapOut(SwapSlot& s, FILE* file, const char* format) {
  if (file) std::fclose(file);
  std::string name = s.fileName;
  std::strcpy(s.fileName, NoSwapFile);
  RemoveFile(name.c_str());
  FatalError(format, name.c_str());
}

void SwapOut(int slot) {
  const SwapKind& k = Kinds[slot];
  SwapSlot& s = SwapSlots[slot];
  std::string name = MakeTempFileName("{ZANT}");
  if (name.empty() || name.size() >= sizeof s.fileName)
    FatalError("cannot create a temporary file name (out of memory)");
  std::memcpy(s.fileName, name.c_str(), name.size() + 1);

  FILE* file = OpenFile(s.fileName, "wb");
  if (!file) FailSwapOut(s, nullptr, "error creating temporary file \"%s\"");
  const char* bytes = static_cast<const char*>(*k.table);
  size_t left = ArrayBytes(k);
  while (left > 0) {
    size_t chunk = left > SwapChunkSize ? SwapChunkSize : left;
    if (SwapChunkHook) SwapChunkHook(true, chunk);
    if (std::fwrite(bytes, 1, chunk, file) != chunk)
      FailSwapOut(s, file, "error writing to temporary file \"%s\"");
    bytes += chunk;
    left -= chunk;
  }
  // The stream buffers the last bytes: a full disk may only show here, and
  // the array is about to be freed, so this is still a write error.
  if (std::fclose(file) != 0) FailSwapOut(s, nullptr, "error writing to temporary file \"%s\"");
  FarFree(*k.table);
  *k.table = nullptr;
}

void SwapIn(int slot) {
  const SwapKind& k = Kinds[slot];
  SwapSlot& s = SwapSlots[slot];
  if (std::strcmp(s.fileName, NoSwapFile) == 0) return;
  // Forget the file before anything can fail: the clean-up of a fatal error
  // asks for the arrays again and must not retry this file.
  std::string name = s.fileName;
  std::strcpy(s.fileName, NoSwapFile);

  size_t size = ArrayBytes(k);
  void* block = FarAlloc(size);
  FILE* file = OpenFile(name.c_str(), "rb");
  if (!file) {
    FarFree(block);
    FatalError("error opening temporary file \"%s\"", name.c_str());
  }
  char* bytes = static_cast<char*>(block);
  size_t left = size;
  while (left > 0) {
    size_t chunk = left > SwapChunkSize ? SwapChunkSize : left;
    if (SwapChunkHook) SwapChunkHook(false, chunk);
    if (std::fread(bytes, 1, chunk, file) != chunk) {
      std::fclose(file);
      FarFree(block);
      FatalError("error reading from temporary file \"%s\"", name.c_str());
    }
    bytes += chunk;
    left -= chunk;
  }
  std::fclose(file);
  RemoveFile(name.c_str());
  *k.table = block;
}

}  // namespace

void ResetSwapSlots() {
  for (SwapSlot& s : SwapSlots) {
    s.needed = false;
    std::strcpy(s.fileName, NoSwapFile);
  }
}

void RequireObjectList(std::initializer_list<int> kinds) {
  for (SwapSlot& s : SwapSlots) s.needed = false;
  for (int kind : kinds) {
    if (kind <= 0) break;
    int slot = SlotOfKind(kind);
    if (slot >= 0) SwapSlots[slot].needed = true;
  }
  SwapInNeeded();
}

void SwapInNeeded() {
  for (int slot = 0; slot < 5; slot++) {
    const SwapKind& k = Kinds[slot];
    if (SwapSlots[slot].needed && *k.count > 0 && *k.table == nullptr) SwapIn(slot);
  }
}

void SwapOutAll() {
  for (int slot = 4; slot >= 0; slot--) {
    const SwapKind& k = Kinds[slot];
    if (*k.count > 0 && *k.table != nullptr) SwapOut(slot);
  }
  SwapInNeeded();
}
