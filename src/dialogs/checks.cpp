#include "dialogs/checks.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "games/games.h"
#include "toolkit/dialogs.h"
#include "toolkit/graphics.h"
#include "toolkit/mouse.h"
#include "level/level.h"
#include "level/texnames.h"
#include "objects/edit.h"
#include "objects/levelrefs.h"
#include "objects/picking.h"
#include "objects/selection.h"
#include "platform/keyboard.h"
#include "services/settings.h"
#include "services/shell.h"
#include "wad/memory.h"
#include "wad/names.h"
#include "wad/swap.h"

namespace {

constexpr int EscapeCharacter = 27;

bool NoTexture(const char* field) { return IsNoTexture(field); }

int TextLength(const char* text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

CheckStop StopAt(int kind, int number) { return CheckStop{kind, number}; }

}  // namespace

int CheckProblemsShown = 0;

namespace {

// Asks before a fix unless the user is an expert.
bool FixWanted(const char* line1, const char* line2) {
  CheckProblemsShown++;
  return expert || AskYesNo(-1, -1, line1, line2);
}

// Asks about a list of problem objects and applies the fix to all of them,
// or drops the list.
template <typename Fix>
void OfferFix(SelectionList* list, const char* line1, const char* line2, Fix fix) {
  if (!*list) return;
  if (FixWanted(line1, line2)) {
    fix(list);
    LevelChanged = 1;
  }
  ClearSelectionList(list);
}

// Lists every object of a count whose entry in `used` is false, in number
// order.
SelectionList UnusedObjects(const std::vector<bool>& used) {
  SelectionList list = nullptr;
  for (size_t n = 0; n < used.size(); n++)
    if (!used[n]) SelectObject(&list, static_cast<int>(n));
  return list;
}

void MarkUsed(std::vector<bool>* used, int n) {
  if (n >= 0 && n < static_cast<int>(used->size())) (*used)[n] = true;
}

}  // namespace

bool IsNameInList(const char* name, char* const* list, int count) {
  if (!list) return false;
  for (int i = 0; i < count; i++) {
    const char* entry = list[i];
    if (!entry) continue;
    bool same = true;
    int k = 0;
    for (; k < 8 && same; k++) {
      const unsigned char a = static_cast<unsigned char>(name[k]);
      const unsigned char b = static_cast<unsigned char>(entry[k]);
      if (std::toupper(a) != std::toupper(b)) same = false;
      else if (a == 0) break;   // both end here
    }
    // Eight equal characters: the entry must end there too.
    if (same && (k < 8 || entry[8] == 0)) return true;
  }
  return false;
}

void ShowLevelStatistics() {
  MouseHide();
  const int x = (ScreenMaxX - 270) / 2, y = (ScreenMaxY - 100) / 2;
  DrawRaisedBox(x, y, x + 270, y + 100);
  UseColour(15);
  ScreenText(x + 10, y + 5, "Statistics");
  struct Line {
    const char* format;
    int count;
    bool resident;
    uint32_t recordSize;
  };
  // An array with objects but no table is on disk; an empty one counts as
  // in memory.
  const Line lines[] = {
      {"Number of Things:   %4d (%lu K)", ThingCount, ThingTable || ThingCount <= 0, ThingRecordSize},
      {"Number of Vertices: %4d (%lu K)", VertexCount, VertexTable || VertexCount <= 0, VertexRecordSize},
      {"Number of LineDefs: %4d (%lu K)", LineDefCount, LineDefTable || LineDefCount <= 0,
       LineDefRecordSize},
      {"Number of SideDefs: %4d (%lu K)", SideDefCount, SideDefTable || SideDefCount <= 0,
       SideDefRecordSize},
      {"Number of Sectors:  %4d (%lu K)", SectorCount, SectorTable || SectorCount <= 0,
       SectorRecordSize},
  };
  int ty = y + 25;
  for (const Line& line : lines) {
    const uint32_t bytes = static_cast<uint32_t>(line.count) * line.recordSize;
    UseColour(line.resident ? 0 : 8);
    ScreenText(x + 10, ty, line.format, line.count, static_cast<unsigned long>((bytes + 512) / 1024));
    ty += 10;
  }
  UseColour(14);
  ScreenText(x + 10, y + 85, "Press any key to continue...");
  bioskey(KEYBOARD_READ);
  MouseShow();
}

void ShowCheckingNotice(int x, int y) {
  MouseHide();
  if (x < 0) x = (ScreenMaxX - 172) / 2;
  if (y < 0) y = (ScreenMaxY - 30) / 2;
  DrawRaisedBox(x, y, x + 172, y + 30);
  UseColour(0);
  ScreenText(x + 10, y + 5, "Checking objects...");
  ScreenText(x + 10, y + 15, "   Please wait");
  MouseShow();
}

bool ReportCheckFailure(int x, int y, const char* line1, const char* line2, bool fatal) {
  CheckProblemsShown++;
  MouseHide();
  const int w = std::max({fatal ? 44 : 27, TextLength(line1), TextLength(line2)});
  const int width = 8 * w + 22, height = line2 ? 73 : 63;
  if (x < 0) x = (ScreenMaxX - width) / 2;
  if (y < 0) y = (ScreenMaxY - height) / 2;
  DrawRaisedBox(x, y, x + width, y + height);
  UseColour(4);
  ScreenText(x + 10, y + 8, "Verification failed:");
  SoundBeep();
  UseColour(15);
  ScreenText(x + 10, y + 18, "%s", line1);
  WriteLog("\t%s\n", line1);
  if (line2) {
    ScreenText(x + 10, y + 28, "%s", line2);
    WriteLog("\t%s\n", line2);
  }
  const int next = line2 ? y + 38 : y + 28;   // the first free line
  if (fatal) {
    ScreenText(x + 10, next, "HERETIC will crash if you play with this level.");
    UseColour(14);
    ScreenText(x + 10, next + 20, "Press any key to see the object");
    WriteLog("\n");
  } else {
    UseColour(14);
    ScreenText(x + 10, next + 10, "Press Esc to see the object,");
    ScreenText(x + 10, next + 20, "or any other key to continue");
  }
  const bool escape = (bioskey(KEYBOARD_READ) & 0xFF) == EscapeCharacter;
  if (!escape) {
    DrawRaisedBox(x, y, x + width, y + height);
    ScreenText(x + 4 * w - 94, y + 28, "Verifying other objects...");
  }
  MouseShow();
  return escape;
}

CheckStop VerifySectorsClosed() {
  ShowCheckingNotice(-1, -1);
  WriteLog("\nVerifying Sectors...\n");
  RequireObjects(KindLineDef, KindSideDef);
  // One byte per vertex: bit 0, a side of the sector starts there; bit 1,
  // one ends there. Freed on every way out of the first pass.
  const int vertexes = std::max<int>(VertexCount, 0);
  auto* marks = static_cast<uint8_t*>(FarAlloc(std::max(vertexes, 1)));
  RequireObjects(KindLineDef, KindSideDef);
  auto mark = [&](int v, uint8_t bit) {
    if (v >= 0 && v < vertexes) marks[v] |= bit;
  };
  char line1[80], line2[80];
  for (int s = 0; s < SectorCount; s++) {
    std::memset(marks, 0, std::max(vertexes, 1));
    for (int i = 0; i < LineDefCount; i++) {
      const LineDef& l = LineDefTable[i];
      if (SectorOfSideDef(l.sidedef1) == s) {
        mark(l.start, 1);
        mark(l.end, 2);
      }
      if (SectorOfSideDef(l.sidedef2) == s) {
        mark(l.end, 1);
        mark(l.start, 2);
      }
    }
    for (int v = 0; v < vertexes; v++) {
      if (marks[v] != 1 && marks[v] != 2) continue;
      std::snprintf(line1, sizeof line1, "Sector #%d is not closed!", s);
      std::snprintf(line2, sizeof line2,
                    marks[v] == 1 ? "There is no SideDef ending at Vertex #%d"
                                  : "There is no SideDef starting at Vertex #%d",
                    v);
      if (ReportCheckFailure(-1, -1, line1, line2, false)) {
        FarFree(marks);
        return StopAt(KindVertex, v);
      }
      ShowCheckingNotice(-1, -1);
      RequireObjects(KindLineDef, KindSideDef);
    }
  }
  FarFree(marks);

  for (int i = 0; i < LineDefCount; i++) {
    for (int side = 1; side >= 0; side--) {
      RequireObjects(KindLineDef, KindSideDef);
      const int sd = side == 1 ? LineDefTable[i].sidedef1 : LineDefTable[i].sidedef2;
      if (!ValidSideDef(sd)) continue;
      const int own = SideDefTable[sd].sector;
      const int facing = SectorOnSide(i, side);
      if (facing == own) continue;
      const char* which = side == 1 ? "first" : "second";
      if (facing == -1) {
        std::snprintf(line1, sizeof line1, "Sector #%d is not closed!", own);
        std::snprintf(line2, sizeof line2, "Check LineDef #%d (%s SideDef: #%d)", i, which, sd);
      } else {
        std::snprintf(line1, sizeof line1, "Sectors #%d and #%d are not closed!", own, facing);
        std::snprintf(line2, sizeof line2, "Check LineDef #%d (%s SideDef: #%d) and the one facing it",
                      i, which, sd);
      }
      if (ReportCheckFailure(-1, -1, line1, line2, false)) return StopAt(KindLineDef, i);
      ShowCheckingNotice(-1, -1);
    }
  }
  return CheckStop{};
}

CheckStop VerifyReferences() {
  ShowCheckingNotice(-1, -1);
  WriteLog("\nVerifying cross-references...\n");
  RequireObjects(KindLineDef);
  char line1[80];
  for (int i = 0; i < LineDefCount; i++) {
    const LineDef& l = LineDefTable[i];
    line1[0] = 0;
    if (l.sidedef1 < 0)
      std::snprintf(line1, sizeof line1, "ERROR: LineDef #%d has no first SideDef!", i);
    else if (l.sidedef1 == l.sidedef2)
      std::snprintf(line1, sizeof line1, "ERROR: LineDef #%d uses the same SideDef twice (#%d)", i,
                    l.sidedef1);
    else if (l.start == l.end)
      std::snprintf(line1, sizeof line1, "ERROR: LineDef #%d uses the same Vertex twice (#%d)", i,
                    l.start);
    if (line1[0]) {
      ReportCheckFailure(-1, -1, line1, nullptr, true);
      return StopAt(KindLineDef, i);
    }
  }

  // Of every group of linedefs between the same two vertexes, all but the
  // lowest-numbered one.
  SelectionList list = nullptr;
  for (int a = LineDefCount - 1; a >= 1; a--) {
    RequireObjects(KindLineDef);
    const LineDef& la = LineDefTable[a];
    for (int n = a - 1; n >= 0; n--) {
      const LineDef& ln = LineDefTable[n];
      if ((ln.start == la.start && ln.end == la.end) || (ln.start == la.end && ln.end == la.start)) {
        SelectObject(&list, a);
        break;
      }
    }
  }
  OfferFix(&list, "There are multiple LineDefs between the same Vertices",
           "Do you want to delete the redundant LineDefs?",
           [](SelectionList* l) { RemoveObjects(KindLineDef, l); });

  // Flag checks: which linedefs fail, the question, and the fix.
  struct FlagCheck {
    bool twoSided;   // about linedefs with a second sidedef
    int bit;
    bool bitSet;     // the faulty state of the bit
    const char* line1;
    const char* line2;
  };
  const FlagCheck flagChecks[] = {
      {false, 0x01, false, "Some LineDefs have only one side but their Im bit is not set",
       "Do you want to set the 'Impassible' flag?"},
      {false, 0x04, true, "Some LineDefs have only one side but their 2S bit is set",
       "Do you want to clear the 'two-sided' flag?"},
      {true, 0x04, false, "Some LineDefs have two sides but their 2S bit is not set",
       "Do you want to set the 'two-sided' flag?"},
  };
  for (const FlagCheck& check : flagChecks) {
    ShowCheckingNotice(-1, -1);
    RequireObjects(KindLineDef);
    for (int i = 0; i < LineDefCount; i++) {
      const LineDef& l = LineDefTable[i];
      if ((l.sidedef2 >= 0) == check.twoSided && ((l.flags & check.bit) != 0) == check.bitSet)
        SelectObject(&list, i);
    }
    OfferFix(&list, check.line1, check.line2, [&check](SelectionList* l) {
      RequireObjects(KindLineDef);
      for (SelectionList node = *l; node; node = node->next)
        if (ValidLineDef(node->number)) {
          int16_t& flags = LineDefTable[node->number].flags;
          flags = static_cast<int16_t>(check.bitSet ? flags & ~check.bit : flags | check.bit);
        }
    });
  }

  ShowCheckingNotice(-1, -1);
  RequireObjects(KindLineDef);
  {
    std::vector<bool> used(std::max<int>(VertexCount, 0), false);
    for (int i = 0; i < LineDefCount; i++) {
      MarkUsed(&used, LineDefTable[i].start);
      MarkUsed(&used, LineDefTable[i].end);
    }
    list = UnusedObjects(used);
  }
  OfferFix(&list, "Some Vertices are not bound to any LineDef",
           "Do you want to delete these unused Vertices?", [](SelectionList* l) {
             RemoveObjects(KindVertex, l);
             RequireObjects(KindLineDef);
           });

  ShowCheckingNotice(-1, -1);
  RequireObjects(KindLineDef);
  {
    std::vector<bool> used(std::max<int>(SideDefCount, 0), false);
    for (int i = 0; i < LineDefCount; i++) {
      MarkUsed(&used, LineDefTable[i].sidedef1);
      MarkUsed(&used, LineDefTable[i].sidedef2);
    }
    list = UnusedObjects(used);
  }
  OfferFix(&list, "Some SideDefs are not bound to any LineDef",
           "Do you want to delete these unused SideDefs?",
           [](SelectionList* l) { RemoveObjects(KindSideDef, l); });

  ShowCheckingNotice(-1, -1);
  RequireObjects(KindLineDef, KindSideDef);
  {
    std::vector<bool> used(std::max<int>(SectorCount, 0), false);
    for (int i = 0; i < LineDefCount; i++) {
      MarkUsed(&used, SectorOfSideDef(LineDefTable[i].sidedef1));
      MarkUsed(&used, SectorOfSideDef(LineDefTable[i].sidedef2));
    }
    list = UnusedObjects(used);
  }
  OfferFix(&list, "Some Sectors are not bound to any SideDef",
           "Do you want to delete these unused Sectors?",
           [](SelectionList* l) { RemoveObjects(KindSector, l); });
  return CheckStop{};
}

CheckStop VerifyMissingTextures() {
  ShowCheckingNotice(-1, -1);
  WriteLog("\nVerifying textures...\n");
  RequireObjects(KindSector);
  char line1[80], line2[80];
  for (int s = 0; s < SectorCount; s++) {
    const Sector& sector = SectorTable[s];
    const char* second = "You probaly used a brain-damaged editor to do that...";
    line1[0] = 0;
    if (NoTexture(sector.ceilt)) {
      std::snprintf(line1, sizeof line1, "Error: Sector #%d has no ceiling texture", s);
    } else if (NoTexture(sector.floort)) {
      std::snprintf(line1, sizeof line1, "Error: Sector #%d has no floor texture", s);
    } else if (sector.ceilh < sector.floorh) {
      std::snprintf(line1, sizeof line1, "Error: Sector #%d has its ceiling lower than its floor", s);
      second = "The textures will never be displayed if you cannot go there";
    } else if (sector.ceilh - sector.floorh > 1023) {
      std::snprintf(line1, sizeof line1, "Error: Sector #%d has its ceiling too high", s);
      second = "The maximum difference allowed is 1023 (ceiling - floor)";
    }
    if (line1[0]) {
      ReportCheckFailure(-1, -1, line1, second, true);
      return StopAt(KindSector, s);
    }
  }

  // A missing texture where the wall shows; the user sees the linedef or
  // lets the default texture be written.
  for (int i = 0; i < LineDefCount; i++) {
    for (int test = 0; test < 5; test++) {
      RequireObjects(KindLineDef, KindSideDef, KindSector);
      const LineDef l = LineDefTable[i];
      const int s1 = SectorOfSideDef(l.sidedef1), s2 = SectorOfSideDef(l.sidedef2);
      int sd = -1;
      char* field = nullptr;
      const char* format = nullptr;
      const char* replacement = nullptr;
      if (test == 0) {
        if (s1 < 0 || s2 >= 0 || !NoTexture(SideDefTable[l.sidedef1].normal)) continue;
        sd = l.sidedef1;
        field = SideDefTable[sd].normal;
        format = "Error in one-sided Linedef #%d: SideDef #%d has no normal texture";
        replacement = walltexture;
      } else {
        if (s1 < 0 || s2 < 0) continue;
        const Sector &a = SectorTable[s1], &b = SectorTable[s2];
        const bool bothSky = TextureNameIs(a.ceilt, "F_SKY1") && TextureNameIs(b.ceilt, "F_SKY1");
        const bool onSecond = test >= 3;
        const Sector& near = onSecond ? b : a;
        const Sector& far = onSecond ? a : b;
        sd = onSecond ? l.sidedef2 : l.sidedef1;
        SideDef& side = SideDefTable[sd];
        if (test % 2 == 1) {   // upper
          if (!(near.ceilh > far.ceilh) || !NoTexture(side.upper) || bothSky) continue;
          field = side.upper;
          replacement = uppertexture;
          format = onSecond ? "Error in second SideDef of Linedef #%d: SideDef #%d has no upper texture"
                            : "Error in first SideDef of Linedef #%d: SideDef #%d has no upper texture";
        } else {               // lower
          if (!(near.floorh < far.floorh) || !NoTexture(side.lower)) continue;
          field = side.lower;
          replacement = lowertexture;
          format = onSecond ? "Error in second SideDef of Linedef #%d: SideDef #%d has no lower texture"
                            : "Error in first SideDef of Linedef #%d: SideDef #%d has no lower texture";
        }
      }
      const size_t fieldOffset = static_cast<size_t>(field - reinterpret_cast<char*>(&SideDefTable[sd]));
      std::snprintf(line1, sizeof line1, format, i, sd);
      std::snprintf(line2, sizeof line2, "Do you want to set the texture to \"%.8s\" and continue?",
                    replacement);
      if (ReportCheckFailure(-1, -1, line1, line2, false)) return StopAt(KindLineDef, i);
      // The report may have let the arrays move: find the field again.
      RequireObjects(KindLineDef, KindSideDef, KindSector);
      CopyNameField(reinterpret_cast<char*>(&SideDefTable[sd]) + fieldOffset, replacement);
      LevelChanged = 1;
      ShowCheckingNotice(-1, -1);
    }
  }
  return CheckStop{};
}

CheckStop VerifyTextureNames() {
  WriteLog("\nVerifying texture names...\n");
  RequireObjects(KindSector);
  char line1[80], line2[80];
  for (int s = 0; s < SectorCount; s++) {
    for (int ceiling = 1; ceiling >= 0; ceiling--) {
      RequireObjects(KindSector);
      const char* name = ceiling ? SectorTable[s].ceilt : SectorTable[s].floort;
      if (IsNameInList(name, FlatNames, FlatCount)) continue;
      std::snprintf(line1, sizeof line1, ceiling ? "Invalid ceiling texture in Sector #%d"
                                                 : "Invalid floor texture in Sector #%d", s);
      std::snprintf(line2, sizeof line2, "The name \"%.8s\" is not a floor/ceiling texture", name);
      if (ReportCheckFailure(-1, -1, line1, line2, false)) return StopAt(KindSector, s);
      ShowCheckingNotice(-1, -1);
    }
  }
  RequireObjects(KindSideDef);
  struct Wall {
    const char* label;
    size_t offset;
  };
  const Wall walls[] = {{"upper", offsetof(SideDef, upper)},
                        {"lower", offsetof(SideDef, lower)},
                        {"normal", offsetof(SideDef, normal)}};
  for (int sd = 0; sd < SideDefCount; sd++) {
    for (const Wall& wall : walls) {
      RequireObjects(KindSideDef);
      const char* name = reinterpret_cast<const char*>(&SideDefTable[sd]) + wall.offset;
      if (IsNameInList(name, WallTextureNames, WallTextureCount)) continue;
      std::snprintf(line1, sizeof line1, "Invalid %s texture in SideDef #%d", wall.label, sd);
      std::snprintf(line2, sizeof line2, "The name \"%.8s\" is not a wall texture", name);
      if (ReportCheckFailure(-1, -1, line1, line2, false)) return StopAt(KindSideDef, sd);
      ShowCheckingNotice(-1, -1);
    }
  }
  return CheckStop{};
}

CheckStop VerifyKnownTypes() {
  ShowCheckingNotice(-1, -1);
  WriteLog("\nVerifying types...\n");
  char line1[80];
  const char* const line2 = "The game does not know this type";
  // The three kinds of object that carry a type, checked in this order.
  struct TypedKind {
    ObjectKind kind;
    const char* label;
    int count;
    int16_t (*typeOf)(int n);
    bool (*known)(int16_t type);
  };
  const TypedKind kinds[] = {
      {KindThing, "Thing", ThingCount, [](int n) { return ThingTable[n].type; },
       [](int16_t type) { return FindThingDefinition(type) != nullptr; }},
      {KindLineDef, "LineDef", LineDefCount, [](int n) { return LineDefTable[n].type; }, IsKnownLineDefType},
      {KindSector, "Sector", SectorCount, [](int n) { return SectorTable[n].type; }, IsKnownSectorType},
  };
  RequireObjects(KindThing);
  for (const TypedKind& k : kinds) {
    for (int n = 0; n < k.count; n++) {
      RequireObjects(k.kind);
      const int16_t type = k.typeOf(n);
      if (k.known(type)) continue;
      std::snprintf(line1, sizeof line1, "%s #%d has an unknown type (%d)", k.label, n, type);
      if (ReportCheckFailure(-1, -1, line1, line2, false)) return StopAt(k.kind, n);
      ShowCheckingNotice(-1, -1);
    }
  }
  return CheckStop{};
}

bool ConfirmStartingPoints() {
  RequireObjects(KindThing);
  // The start types are the game's: players 1 to 4, then the deathmatch ones.
  const GameDefinition& game = CurrentGame();
  bool player[5] = {};
  int deathmatch = 0;
  for (int t = 0; t < ThingCount; t++) {
    const int type = ThingTable[t].type;
    for (size_t p = 0; p < game.playerStarts.size() && p < 4; p++)
      if (type == game.playerStarts[p]) player[p + 1] = true;
    for (int d : game.deathmatchStarts)
      if (type == d) deathmatch++;
  }
  if (!player[1]) {
    SoundBeep();
    return AskYesNo(-1, -1, "Warning: there is no player 1 starting point!  HERETIC will crash if",
                    "you play with this level.  Do you really want to save it?");
  }
  if (expert) return true;
  char line1[100];
  for (int p = 2; p <= 4; p++) {
    if (player[p]) continue;
    std::snprintf(line1, sizeof line1,
                  "Warning: there is no player %d starting point.  You will not be able to", p);
    return !AskYesNo(-1, -1, line1,
                     "use this level for multi-player games.  Press Y to return to the editor.");
  }
  if (deathmatch >= 4) return true;
  if (deathmatch == 0)
    std::snprintf(line1, sizeof line1,
                  "Warning: there are no DeathMatch starting points.  You need at least four");
  else if (deathmatch == 1)
    std::snprintf(line1, sizeof line1,
                  "Warning: there is only one DeathMatch starting point.  You need at least four");
  else
    std::snprintf(line1, sizeof line1,
                  "Warning: there are only %d DeathMatch starting points.  You need at least four",
                  deathmatch);
  return !AskYesNo(-1, -1, line1,
                   "starting points to play DeathMatch games.  Press Y to return to the editor.");
}
