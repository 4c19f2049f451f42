// A game definition file of arbitrary bytes, read over the Doom definition:
// it is either taken whole or refused with a message naming the file and,
// for a fault in a line, the line; nothing it says may make the program
// touch memory it does not own, and a refused file changes nothing.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "games/games.h"
#include "objects/things.h"
#include "objects/typenames.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterScratchDirectory();
  fuzz::SetUpProgram();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  UseGame(GameId::Doom, "fuzz");
  fuzz::WriteFile("defs.txt", data, size);
  const std::string before = ThingTypeName(3001);
  std::string error;
  if (!ApplyDefinitionFile("defs.txt", &error)) {
    if (error.rfind("defs.txt", 0) != 0) std::abort();
    if (before != ThingTypeName(3001)) std::abort();
  }
  // Whatever was read is used the way the editor uses it.
  for (int16_t type : {int16_t(0), int16_t(1), int16_t(3001), int16_t(-1), int16_t(32767)}) {
    (void)ThingTypeName(type);
    (void)ThingMapColour(type);
    (void)ThingMapRadius(type);
    (void)LineDefTypeLabel(type);
    (void)LineDefTypeText(type);
    (void)SectorTypeLabel(type);
    (void)SectorTypeText(type);
  }
  (void)ThingFlagsText(0x1F);
  return 0;
}
