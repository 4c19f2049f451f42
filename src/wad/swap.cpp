// Object swapping: the five editable arrays of the level move to temporary
// files when memory runs out and come back when an operation asks for them.
#include "wad/swap.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "services/shell.h"
#include "wad/memory.h"

SwapSlot SwapSlots[5] = {{false, "..."}, {false, "..."}, {false, "..."}, {false, "..."}, {false, "..."}};
void (*SwapChunkHook)(bool writing, size_t bytes) = nullptr;

namespace {

// In slot order: Thing, LineDef, SideDef, Vertex, Sector.
const SwappableArray* const Kinds = LevelArrays;

// The file of the swap-in under way per slot, kept until it succeeds.
char UnfinishedSwapIn[5][sizeof SwapSlot::fileName];

int SlotOfKind(int kind) {
  for (int i = 0; i < 5; i++)
    if (Kinds[i].kind == kind) return i;
  return -1;
}

size_t ArrayBytes(const SwappableArray& k) { return static_cast<size_t>(*k.count) * k.recordSize; }

void SwapOut(int slot) {
  const SwappableArray& k = Kinds[slot];
  SwapSlot& s = SwapSlots[slot];
  std::string name = MakeTempFileName("{ZANT}");
  if (name.size() >= sizeof s.fileName) {
    RemoveFile(name.c_str());
    name.clear();
  }
  if (name.empty()) FatalError("cannot create a temporary file name (out of memory)");
  WriteSwapFile(name.c_str(), *k.table, ArrayBytes(k));
  std::memcpy(s.fileName, name.c_str(), name.size() + 1);
  FarFree(*k.table);
  *k.table = nullptr;
}

// The slot whose file is read back while its block is being allocated, and
// that file: the allocation may swap and retry, and may still fail, and the
// clean-up of that fatal error must remove the file too.
int AwaitingSlot = -1;
std::string AwaitingFile;

void* FillFromSwapFile(const char* name, void* block, size_t size);

void SwapIn(int slot) {
  const SwappableArray& k = Kinds[slot];
  SwapSlot& s = SwapSlots[slot];
  if (std::strcmp(s.fileName, NoSwapFile) == 0) return;
  // Forget the file before anything can fail: the swap that a refused
  // allocation triggers must not read this file a second time.
  std::string name = s.fileName;
  std::strcpy(UnfinishedSwapIn[slot], s.fileName);
  std::strcpy(s.fileName, NoSwapFile);
  AwaitingSlot = slot;
  AwaitingFile = name;
  void* block = FarAlloc(ArrayBytes(k));
  AwaitingSlot = -1;
  AwaitingFile.clear();
  *k.table = FillFromSwapFile(name.c_str(), block, ArrayBytes(k));
  UnfinishedSwapIn[slot][0] = '\0';
}

}  // namespace

void WriteSwapFile(const char* name, const void* bytes, size_t size) {
  FILE* file = OpenFile(name, "wb");
  if (!file) {
    RemoveFile(name);   // the empty file that reserved the name
    FatalError("error creating temporary file \"%s\"", name);
  }
  const char* next = static_cast<const char*>(bytes);
  size_t left = size;
  bool failed = false;
  while (!failed) {
    size_t chunk = left > SwapChunkSize ? SwapChunkSize : left;
    if (SwapChunkHook) SwapChunkHook(true, chunk);
    failed = std::fwrite(next, 1, chunk, file) != chunk;
    next += chunk;
    left -= chunk;
    if (left == 0) break;
  }
  // The stream buffers the last bytes, so a full disk may only show when it
  // is closed; that is a write error all the same.
  if (std::fclose(file) != 0) failed = true;
  if (failed) {
    // The array stays in memory; half a copy on disk would only be litter.
    RemoveFile(name);
    FatalError("error writing to temporary file \"%s\"", name);
  }
}

void* ReadSwapFile(const char* name, size_t size) { return FillFromSwapFile(name, FarAlloc(size), size); }

namespace {

void* FillFromSwapFile(const char* name, void* block, size_t size) {
  FILE* file = OpenFile(name, "rb");
  if (!file) {
    FarFree(block);
    FatalError("error opening temporary file \"%s\"", name);
  }
  char* next = static_cast<char*>(block);
  size_t left = size;
  while (true) {
    size_t chunk = left > SwapChunkSize ? SwapChunkSize : left;
    if (SwapChunkHook) SwapChunkHook(false, chunk);
    if (std::fread(next, 1, chunk, file) != chunk) {
      std::fclose(file);
      FarFree(block);
      FatalError("error reading from temporary file \"%s\"", name);
    }
    next += chunk;
    left -= chunk;
    if (left == 0) break;
  }
  std::fclose(file);
  RemoveFile(name);
  return block;
}

}  // namespace

void ResetSwapSlots() {
  for (SwapSlot& s : SwapSlots) {
    s.needed = false;
    std::strcpy(s.fileName, NoSwapFile);
  }
  for (char* name : UnfinishedSwapIn) name[0] = '\0';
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
    const SwappableArray& k = Kinds[slot];
    if (SwapSlots[slot].needed && *k.count > 0 && *k.table == nullptr) SwapIn(slot);
  }
}

void DiscardSwapFile(ObjectKind kind) {
  int slot = SlotOfKind(kind);
  if (slot < 0) return;
  if (slot == AwaitingSlot) {
    RemoveFile(AwaitingFile.c_str());
    AwaitingSlot = -1;
    AwaitingFile.clear();
  }
  SwapSlot& s = SwapSlots[slot];
  if (std::strcmp(s.fileName, NoSwapFile) == 0) return;
  RemoveFile(s.fileName);
  std::strcpy(s.fileName, NoSwapFile);
}

const char* SwapFileOfKind(ObjectKind kind) {
  int slot = SlotOfKind(kind);
  if (slot < 0) return nullptr;
  if (std::strcmp(SwapSlots[slot].fileName, NoSwapFile) != 0) return SwapSlots[slot].fileName;
  return UnfinishedSwapIn[slot][0] ? UnfinishedSwapIn[slot] : nullptr;
}

void SwapOutAll() {
  for (int slot = 4; slot >= 0; slot--) {
    const SwappableArray& k = Kinds[slot];
    if (*k.count > 0 && *k.table != nullptr) SwapOut(slot);
  }
  SwapInNeeded();
}

void* SwapOutAllKeeping(void* block) {
  int owner = -1;
  for (int slot = 0; slot < 5; slot++)
    if (block != nullptr && *Kinds[slot].table == block) owner = slot;
  SwapOutAll();
  return owner < 0 ? block : *Kinds[owner].table;
}

namespace {
// A refused allocation makes room through the swapper. It registers itself
// before main() runs, so that the allocator below never names this layer and
// no start-up path can forget the registration.
[[maybe_unused]] const bool MakeRoomRegistered = (SetMakeRoomHook(&SwapOutAllKeeping), true);
}  // namespace
