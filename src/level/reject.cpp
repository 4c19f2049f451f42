// REJECT: the simplest valid table, in which no pair of sectors is
// rejected.
#include "level/reject.h"

#include <cstring>

#include "level/level.h"
#include "services/notices.h"
#include "wad/memory.h"
#include "wad/swap.h"
#include "wad/utilities.h"

constexpr int RejectBoxTop = 80;

int32_t RejectSize(int sectors) {
  return static_cast<int32_t>((static_cast<int64_t>(sectors) * sectors + 7) / 8);
}

int32_t BuildReject(FILE* out) {
  RequireObjects(KindSector);
  ShowProgressBox(RejectBoxTop, "Rebuilding the REJECT data...");
  int32_t size = RejectSize(SectorCount);
  uint8_t* table = static_cast<uint8_t*>(MemAlloc(size > 0 ? size : 1));
  std::memset(table, 0, size > 0 ? size : 1);
  for (int i = 0; i < SectorCount; i++)
    SetProgressMeter(RejectBoxTop, static_cast<float>(i) / SectorCount);
  SetProgressMeter(RejectBoxTop, 1.0f);
  if (size > 0) PutBytes(out, table, size);
  MemFree(table);
  return size;
}
