// Texture offsets that make wall textures continue across linedefs, and
// heights and light levels spread evenly over a row of sectors.
#include "objects/alignment.h"

#include <cstdio>
#include <cstring>

#include "toolkit/dialogs.h"
#include "toolkit/graphics.h"
#include "toolkit/mouse.h"
#include "level/geometry.h"
#include "level/level.h"
#include "level/texnames.h"
#include "objects/levelrefs.h"
#include "services/shell.h"
#include "wad/names.h"
#include "wad/swap.h"

namespace {

// The lowest-numbered linedef holding the sidedef, with the side it holds
// it on (1 first, 2 second; the first side is tested first); -1 for none.
int HoldingLineDef(int sd, int* side) {
  for (int i = 0; i < LineDefCount; i++) {
    if (LineDefTable[i].sidedef1 == sd) {
      *side = 1;
      return i;
    }
    if (LineDefTable[i].sidedef2 == sd) {
      *side = 2;
      return i;
    }
  }
  return -1;
}

// The lowest-numbered linedef holding the sidedef on the given side, or -1.
int HoldingLineDefOn(int sd, int side) {
  for (int i = 0; i < LineDefCount; i++)
    if ((side == 1 ? LineDefTable[i].sidedef1 : LineDefTable[i].sidedef2) == sd) return i;
  return -1;
}

void PopFirst(SelectionList* list) { UnSelectObject(list, (*list)->number); }

void NoTextureNotice(int sd) {
  char line[60];
  std::snprintf(line, sizeof line, "No texture for SideDef #%d.", sd);
  SoundBeep();
  ShowNotice(-1, -1, line, nullptr);
}

// Drops the sidedefs at the head of the list that their linedef holds on
// the other side; false when none is left.
bool KeepChosenSide(SelectionList* list, int side) {
  RequireObjects(KindLineDef);
  while (*list) {
    int held = 0;
    if (HoldingLineDef((*list)->number, &held) < 0 || held == side) return true;
    PopFirst(list);
  }
  return false;
}

int TextureWidth(const char* name) {
  int16_t width = -1, height = -1;
  LookUpTextureSize(&width, &height, NameText(name).text);
  return width;
}

// Asks for the offset of the chain's first linedef, 0 to width.
int AskInitialOffset(int width) {
  MouseHide();
  char prompt[60];
  std::snprintf(prompt, sizeof prompt, "Enter initial offset between 0 and %d:", width);
  const int l = static_cast<int>(std::strlen(prompt));
  const int x0 = (ScreenMaxX - 8 * l - 25) / 2, y0 = (ScreenMaxY - 55) / 2;
  DrawRaisedBox(x0, y0, x0 + 8 * l + 25, y0 + 55);
  UseColour(15);
  ScreenText(x0 + 10, y0 + 8, "%s", prompt);
  int16_t value = 0;
  for (;;) {
    const int key = NumberField(x0 + 10, y0 + 28, &value, 0, width);
    const int ch = key & 0xFF;
    if (ch == '\r') break;
    if (ch == 0x1B) {
      // Escape keeps the chain but leaves the number field's "no value"
      // marker behind: the offset is the one the field started with.
      value = 0;
      break;
    }
    SoundBeep();
  }
  MouseShow();
  return value;
}

enum class Field { Floor, Ceiling, Light };

int16_t& ValueOf(int sector, Field field) {
  Sector& s = SectorTable[sector];
  return field == Field::Floor ? s.floorh : field == Field::Ceiling ? s.ceilh : s.light;
}

void Spread(SelectionList list, Field field) {
  RequireObjects(KindSector);
  int n = 0;
  SelectionList last = nullptr;
  for (SelectionList node = list; node; node = node->next, n++) last = node;
  // Fewer than two sectors have nothing to spread between (and no step).
  if (n < 2 || !ValidSector(list->number) || !ValidSector(last->number)) return;
  const int first = ValueOf(list->number, field), end = ValueOf(last->number, field);
  int k = 0;
  for (SelectionList node = list; node; node = node->next, k++)
    if (ValidSector(node->number)) ValueOf(node->number, field) = static_cast<int16_t>(first + (k * (end - first)) / (n - 1));
  LevelChanged = 1;
}

}  // namespace

int SideDefTopHeight(int sd) {
  RequireObjects(KindLineDef, KindSideDef, KindSector);
  int side = 0;
  const int l = HoldingLineDef(sd, &side);
  const int other = l < 0 ? -1 : side == 1 ? LineDefTable[l].sidedef2 : LineDefTable[l].sidedef1;
  int e = SectorOfSideDef(sd);
  const int f = SectorOfSideDef(other);
  // A texture in front of a lower ceiling hangs from that ceiling, as an
  // upper texture does.
  if (f >= 0 && e >= 0 && SectorTable[f].ceilh < SectorTable[e].ceilh &&
      SectorTable[f].ceilh > SectorTable[e].floorh)
    e = f;
  return e < 0 ? 0 : SectorTable[e].ceilh;
}

void AlignOffsetsY(SelectionList* list) {
  if (!*list) return;
  const int top = SideDefTopHeight((*list)->number);
  int y = 0;
  for (;;) {
    RequireObjects(KindSideDef);
    if (ValidSideDef((*list)->number)) SideDefTable[(*list)->number].yoff = static_cast<int16_t>(y);
    PopFirst(list);
    if (!*list) break;
    y = (top - SideDefTopHeight((*list)->number)) % 128;
  }
  LevelChanged = 1;
}

void AlignOffsetsX(SelectionList* list) {
  const int choice =
      PopupMenuList(250, 110, "Aligning textures 'X' menu:",
                    " SideDef 1,  Check for identical textures.     ",
                    " SideDef 1,  As above, but with inital offset. ",
                    " SideDef 1,  No texture checking.              ",
                    " SideDef 1,  As above, but with inital offset. ",
                    " SideDef 2, Check for identical textures.     ",
                    " SideDef 2, As above, but with inital offset. ",
                    " SideDef 2, No texture checking.              ",
                    " SideDef 2, As above, but with inital offset. ", nullptr);
  if (choice < 1 || choice > 8) return;
  const int side = choice <= 4 ? 1 : 2;
  const bool checkTextures = (choice - 1) % 4 < 2;
  const bool askOffset = choice % 2 == 0;

  if (!KeepChosenSide(list, side)) return;
  const int first = (*list)->number;
  RequireObjects(KindSideDef);
  if (!ValidSideDef(first) || SideDefTable[first].normal[0] == '-') {
    NoTextureNotice(first);
    return;
  }
  char texture[8];
  std::memcpy(texture, SideDefTable[first].normal, 8);
  int width = TextureWidth(texture);
  // A width of 0 would divide by zero; such a texture is as unknown as a
  // missing one.
  if (width < 1) width = -1;
  const int initial = askOffset ? AskInitialOffset(width) : 0;

  bool changed = false;
  int running = 0, previousEnd = -1;
  while (KeepChosenSide(list, side)) {
    const int sd = (*list)->number;
    RequireObjects(KindLineDef, KindSideDef, KindVertex);
    if (checkTextures && (!ValidSideDef(sd) || std::memcmp(SideDefTable[sd].normal, texture, 8) != 0)) {
      NoTextureNotice(sd);
      break;
    }
    const int l = HoldingLineDefOn(sd, side);
    if (l < 0 || !ValidSideDef(sd)) {   // no linedef places it: nothing to align
      PopFirst(list);
      continue;
    }
    const LineDef line = LineDefTable[l];
    if (previousEnd >= 0 && line.start != previousEnd) {
      char text[100];
      std::snprintf(text, sizeof text, "LineDef #%d is not contiguous with the previous LineDef, please reselect.", l);
      SoundBeep();
      ShowNotice(-1, -1, text, nullptr);
      break;
    }
    if (previousEnd >= 0) {
      SideDefTable[sd].xoff = static_cast<int16_t>(running);
    } else {
      SideDefTable[sd].xoff = static_cast<int16_t>(initial);
      running = initial;
    }
    changed = true;
    Vertex s{}, e{};
    LineDefEnds(l, &s, &e);
    previousEnd = line.end;
    running = (running + VectorLength(e.x - s.x, e.y - s.y)) % width;
    PopFirst(list);
  }
  if (changed) LevelChanged = 1;
}

void SpreadFloorHeights(SelectionList list) { Spread(list, Field::Floor); }
void SpreadCeilingHeights(SelectionList list) { Spread(list, Field::Ceiling); }
void SpreadLightLevels(SelectionList list) { Spread(list, Field::Light); }
