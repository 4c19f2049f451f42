// REJECT: the simplest valid table, in which no pair of sectors is
// rejected.
#include "level/reject.h"

#include <algorithm>
#include <cstring>

#include "level/level.h"
#include "services/notices.h"
#include "wad/swap.h"
#include "wad/utilities.h"

constexpr int RejectBoxTop = 80;

int32_t RejectSize(int sectors) {
  return static_cast<int32_t>((static_cast<int64_t>(sectors) * sectors + 7) / 8);
}

namespace {

// The progress of a table with nothing to work out: shown all the same, so
// that a save looks the same whatever the level.
int32_t ShowRejectProgress() {
  RequireObjects(KindSector);
  ShowProgressBox(RejectBoxTop, "Rebuilding the REJECT data...");
  for (int i = 0; i < SectorCount; i++)
    SetProgressMeter(RejectBoxTop, static_cast<float>(i) / SectorCount);
  SetProgressMeter(RejectBoxTop, 1.0f);
  return RejectSize(SectorCount);
}

}  // namespace

// Written a block of zeros at a time: a table of a large level is a few
// megabytes, and held whole it would only be copied.
int32_t BuildReject(FILE* out) {
  const int32_t size = ShowRejectProgress();
  static const uint8_t zeros[4096] = {};
  for (int32_t at = 0; at < size; at += static_cast<int32_t>(sizeof zeros))
    PutBytes(out, zeros, std::min(size - at, static_cast<int32_t>(sizeof zeros)));
  return size;
}

std::vector<uint8_t> RejectBytes() { return std::vector<uint8_t>(static_cast<size_t>(ShowRejectProgress()), 0); }
