// The editor commands of more than one step. They work on the loop's state
// and leave the screen to the loop, which redraws when fullRedraw is set.
#include "editor/commands.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "dialogs/checks.h"
#include "dialogs/numberpair.h"
#include "dialogs/objectdialogs.h"
#include "toolkit/dialogs.h"
#include "editor/entry.h"
#include "editor/mapdraw.h"
#include "games/games.h"
#include "toolkit/graphics.h"
#include "toolkit/keys.h"
#include "toolkit/mouse.h"
#include "level/save.h"
#include "level/undo.h"
#include "objects/edit.h"
#include "objects/picking.h"
#include "objects/vertices.h"
#include "platform/keyboard.h"
#include "services/settings.h"
#include "services/shell.h"
#include "viewers/view3d.h"
#include "wad/memory.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

namespace {

bool ShiftHeld(int flags) { return flags & (SHIFT_LEFT | SHIFT_RIGHT); }

int CountOf(SelectionList list) {
  int n = 0;
  for (; list; list = list->next) n++;
  return n;
}

// The list holding the numbers in this order, the first at the head.
SelectionList ListOf(const std::vector<int>& numbers) {
  SelectionList list = nullptr;
  for (auto n = numbers.rbegin(); n != numbers.rend(); ++n) SelectObject(&list, *n);
  return list;
}

void StopActivities(EditorState* s) {
  s->dragging = false;
  s->selectingBox = false;
}

// ---- Change of edit mode ----

ObjectKind NextMode(ObjectKind kind) {
  switch (kind) {
    case KindThing: return KindVertex;
    case KindVertex: return KindLineDef;
    case KindLineDef: return KindSector;
    default: return KindThing;
  }
}

ObjectKind PreviousMode(ObjectKind kind) {
  switch (kind) {
    case KindThing: return KindSector;
    case KindSector: return KindLineDef;
    case KindLineDef: return KindVertex;
    default: return KindThing;
  }
}

// Membership tests over whole arrays would be quadratic on large levels;
// a table of flags per object number keeps the conversions linear.
std::vector<char> MembersOf(SelectionList list, int count) {
  std::vector<char> in(count > 0 ? count : 0, 0);
  for (; list; list = list->next)
    if (list->number >= 0 && list->number < count) in[list->number] = 1;
  return in;
}

// Every node of a selection list is an allocation, and an allocation may
// swap the level's arrays out: the conversions read the arrays first and
// build the list from the numbers afterwards, selected in this order.
SelectionList Selecting(const std::vector<int>& numbers) {
  SelectionList list = nullptr;
  for (int n : numbers) SelectObject(&list, n);
  return list;
}

SelectionList SectorsToLineDefs(SelectionList sectors) {
  const std::vector<char> in = MembersOf(sectors, SectorCount);
  RequireObjects(KindLineDef, KindSideDef);
  auto faces = [&](int side) {
    if (side < 0 || side >= SideDefCount) return false;
    const int sector = SideDefTable[side].sector;
    return sector >= 0 && sector < SectorCount && in[sector];
  };
  std::vector<int> found;
  for (int l = 0; l < LineDefCount; l++)
    if (faces(LineDefTable[l].sidedef1) || faces(LineDefTable[l].sidedef2)) found.push_back(l);
  return Selecting(found);
}

SelectionList LineDefsToVertexes(SelectionList linedefs) {
  RequireObjects(KindLineDef);
  std::vector<char> taken(VertexCount > 0 ? VertexCount : 0, 0);
  std::vector<int> found;
  auto add = [&](int v) {
    if (v < 0 || v >= VertexCount || taken[v]) return;
    taken[v] = 1;
    found.push_back(v);
  };
  for (; linedefs; linedefs = linedefs->next) {
    if (linedefs->number < 0 || linedefs->number >= LineDefCount) continue;
    add(LineDefTable[linedefs->number].start);
    add(LineDefTable[linedefs->number].end);
  }
  return Selecting(found);
}

// A sector stays selected when no unselected linedef borders it.
SelectionList LineDefsToSectors(SelectionList linedefs) {
  const std::vector<char> in = MembersOf(linedefs, LineDefCount);
  std::vector<char> keep(SectorCount > 0 ? SectorCount : 0, 1);
  RequireObjects(KindLineDef, KindSideDef);
  auto drop = [&](int side) {
    if (side < 0 || side >= SideDefCount) return;
    const int sector = SideDefTable[side].sector;
    if (sector >= 0 && sector < SectorCount) keep[sector] = 0;
  };
  for (int l = 0; l < LineDefCount; l++) {
    if (in[l]) continue;
    drop(LineDefTable[l].sidedef1);
    drop(LineDefTable[l].sidedef2);
  }
  std::vector<int> found;
  for (int sector = 0; sector < SectorCount; sector++)
    if (keep[sector]) found.push_back(sector);
  return Selecting(found);
}

SelectionList VertexesToLineDefs(SelectionList vertexes) {
  const std::vector<char> in = MembersOf(vertexes, VertexCount);
  RequireObjects(KindLineDef);
  auto marked = [&](int v) { return v >= 0 && v < VertexCount && in[v]; };
  std::vector<int> found;
  for (int l = 0; l < LineDefCount; l++)
    if (marked(LineDefTable[l].start) && marked(LineDefTable[l].end)) found.push_back(l);
  return Selecting(found);
}

SelectionList ConvertedSelection(SelectionList list, ObjectKind from, ObjectKind to) {
  if (from == KindSector && to == KindLineDef) return SectorsToLineDefs(list);
  if (from == KindLineDef && to == KindVertex) return LineDefsToVertexes(list);
  if (from == KindLineDef && to == KindSector) return LineDefsToSectors(list);
  if (from == KindVertex && to == KindLineDef) return VertexesToLineDefs(list);
  return nullptr;
}

// ---- Insert ----

int LineDefBetween(int a, int b) {
  RequireObjects(KindLineDef);
  for (int l = 0; l < LineDefCount; l++) {
    const LineDef& d = LineDefTable[l];
    if ((d.start == a && d.end == b) || (d.start == b && d.end == a)) return l;
  }
  return -1;
}

// The linedef from start to end: an existing one in either direction, or a
// new one. Room for it was checked before.
int JoinVertexes(int start, int end) {
  const int found = LineDefBetween(start, end);
  if (found >= 0) return found;
  CreateObject(KindLineDef, -1, 0, 0);
  RequireObjects(KindLineDef);
  const int l = LineDefCount - 1;
  LineDefTable[l].start = static_cast<int16_t>(start);
  LineDefTable[l].end = static_cast<int16_t>(end);
  LevelChanged = 1;
  MapChanged = 1;
  return l;
}

// Linedefs along the marked vertexes, each from a vertex to the one marked
// after it; with Shift the last marked is joined back to the first.
void InsertLineDefsAlongVertexes(EditorState* s) {
  std::vector<int> vertexes;
  for (SelectionList n = s->selection; n; n = n->next) vertexes.push_back(n->number);
  const bool closing = vertexes.size() >= 3 && ShiftHeld(s->keyShift);
  // Everything that will be created is asked for first: a full level must
  // not be left with half the linedefs.
  int missing = 0;
  for (size_t i = 0; i + 1 < vertexes.size(); i++)
    if (LineDefBetween(vertexes[i + 1], vertexes[i]) < 0) missing++;
  if (closing && LineDefBetween(vertexes.front(), vertexes.back()) < 0) missing++;
  if (missing > 0 && !RoomForObjects(KindLineDef, missing)) return;

  s->activeKind = KindLineDef;
  std::vector<int> linedefs;
  for (size_t i = 0; i + 1 < vertexes.size(); i++) {
    linedefs.push_back(JoinVertexes(vertexes[i + 1], vertexes[i]));
    s->hotObject = static_cast<int16_t>(linedefs.back());
  }
  if (closing) {
    linedefs.push_back(JoinVertexes(vertexes.front(), vertexes.back()));
    s->hotObject = static_cast<int16_t>(linedefs.back());
  }
  ClearSelectionList(&s->selection);
  s->selection = ListOf(linedefs);
}

void CopyFloorAndCeiling(const Sector& from, Sector* to) {
  to->floorh = from.floorh;
  to->ceilh = from.ceilh;
  for (int i = 0; i < 8; i++) {
    to->floort[i] = from.floort[i];
    to->ceilt[i] = from.ceilt[i];
  }
  to->light = from.light;
}

void SetNoTexture(char* name) {
  name[0] = '-';
  for (int i = 1; i < 8; i++) name[i] = 0;
}

// A new sector on the marked linedefs: a new sidedef on each, the first
// free side, two-sided where the linedef had one side already.
void InsertSectorOnLineDefs(EditorState* s) {
  RequireObjects(KindLineDef);
  int count = 0;
  for (SelectionList n = s->selection; n; n = n->next, count++) {
    if (n->number < 0 || n->number >= LineDefCount) continue;
    const LineDef& l = LineDefTable[n->number];
    if (l.sidedef1 >= 0 && l.sidedef2 >= 0) {
      SoundBeep();
      char text[60];
      std::snprintf(text, sizeof text, "LineDef #%d already has two SideDefs", n->number);
      ShowNotice(-1, -1, "Error: cannot add the new Sector", text);
      return;
    }
  }
  if (!RoomForObjects(KindSector, 1) || !RoomForObjects(KindSideDef, count)) return;

  CreateObject(KindSector, -1, 0, 0);
  const int sector = SectorCount - 1;
  for (SelectionList n = s->selection; n; n = n->next) {
    const int number = n->number;
    CreateObject(KindSideDef, -1, 0, 0);
    const int side = SideDefCount - 1;
    RequireObjects(KindLineDef, KindSideDef, KindSector);
    SideDefTable[side].sector = static_cast<int16_t>(sector);
    if (number < 0 || number >= LineDefCount) continue;
    LineDef& l = LineDefTable[number];
    if (l.sidedef1 < 0) {
      l.sidedef1 = static_cast<int16_t>(side);
    } else {
      const int other = SideDefTable[l.sidedef1].sector;
      if (other >= 0 && other < SectorCount) CopyFloorAndCeiling(SectorTable[other], &SectorTable[sector]);
      l.sidedef2 = static_cast<int16_t>(side);
      l.flags = 4;
      SetNoTexture(SideDefTable[side].normal);
      SetNoTexture(SideDefTable[l.sidedef1].normal);
    }
  }
  LevelChanged = 1;
  MapChanged = 1;
  ClearSelectionList(&s->selection);
  SelectObject(&s->selection, sector);
  s->hotObject = static_cast<int16_t>(sector);
  s->activeKind = KindSector;
}

int Snapped(int v, int grid) { return grid > 0 ? (v + grid / 2) & ~(grid - 1) : v; }

// One new object of the mode at the pointer, a copy of the current one.
void InsertOneObject(EditorState* s) {
  ClearSelectionList(&s->selection);
  const ObjectKind kind = s->activeKind;
  // A linedef needs vertexes to run between; without any it would refer
  // to vertexes that do not exist.
  if (kind == KindLineDef && VertexCount == 0) {
    SoundBeep();
    return;
  }
  if (!RoomForObjects(kind, 1)) return;
  if (!CreateObject(kind, s->hotObject, Snapped(PointerMapX(), s->gridStep),
                    Snapped(PointerMapY(), s->gridStep)))
    return;
  s->hotObject = static_cast<int16_t>(LastObjectNumber(kind));
  if (kind == KindLineDef) {
    // The dialog must not write into the table: it may move while open.
    RequireObjects(KindLineDef);
    int16_t start = LineDefTable[s->hotObject].start, end = LineDefTable[s->hotObject].end;
    if (AskVertexPair(-1, -1, "Choose the two vertices for the new LineDef", &start, &end)) {
      RequireObjects(KindLineDef);
      LineDefTable[s->hotObject].start = start;
      LineDefTable[s->hotObject].end = end;
      MapChanged = 1;
    } else {
      RemoveObject(KindLineDef, s->hotObject);
      s->hotObject = -1;
    }
  } else if (kind == KindVertex) {
    SelectObject(&s->selection, s->hotObject);
    if (MergeAfterMove(&s->selection)) s->fullRedraw = true;
    ClearSelectionList(&s->selection);
  }
}

// ---- Copy ----

// Everything a copy of the selection may create, asked for before anything
// is copied. A linedef may bring two vertexes and two sidedefs; a sector
// brings its linedefs with theirs.
bool RoomForCopies(ObjectKind kind, SelectionList list) {
  const int n = CountOf(list);
  switch (kind) {
    case KindThing:
    case KindVertex:
      return RoomForObjects(kind, n);
    case KindLineDef:
      return RoomForObjects(KindLineDef, n) && RoomForObjects(KindVertex, 2 * n) &&
             RoomForObjects(KindSideDef, 2 * n);
    case KindSector: {
      SelectionList lines = SectorsToLineDefs(list);
      const int l = CountOf(lines);
      ClearSelectionList(&lines);
      return RoomForObjects(KindSector, n) && RoomForObjects(KindLineDef, l) &&
             RoomForObjects(KindVertex, 2 * l) && RoomForObjects(KindSideDef, 2 * l);
    }
    default:
      return false;
  }
}

// ---- Saving ----

// The eleven entries of a level: its marker and the ten that follow it.
constexpr int LevelEntryCount = 11;

struct SavedEntry {
  MasterEntry* entry;
  WadFile* wadfile;
  WadDirEntry dir;
};

// Makes the master entries of level E<e>M<m> refer to the data of the
// level being edited, so that the save writes it under the new name.
// Returns what was overwritten, for putting back after a refused save.
std::vector<SavedEntry> RedirectLevelEntries(MasterEntry* target) {
  std::vector<SavedEntry> saved;
  MasterEntry* from = LevelEntry;
  MasterEntry* to = target;
  for (int i = 0; i < LevelEntryCount && from && to; i++) {
    saved.push_back({to, to->wadfile, to->dir});
    to->wadfile = from->wadfile;
    if (i > 0) to->dir = from->dir;   // the marker keeps its own name
    from = from->next;
    to = to->next;
  }
  LevelEntry = target;
  return saved;
}

}  // namespace

void RecordDragReference(EditorState* s) {
  int x = PointerMapX(), y = PointerMapY(), grid = s->gridStep;
  if (s->hotObject >= 0 && (s->activeKind == KindThing || s->activeKind == KindVertex)) {
    int16_t ox = 0, oy = 0;
    ObjectPosition(s->activeKind, s->hotObject, &ox, &oy);
    x = ox;
    y = oy;
    grid = 0;
  }
  DragObjects(s->activeKind, nullptr, x, y, grid, &s->dragReference);
}

void ChangeEditMode(EditorState* s) {
  const int key = s->pendingKey;
  int letter = keys::CharacterOf(key);
  if (letter >= 'a' && letter <= 'z') letter -= 'a' - 'A';
  const ObjectKind old = s->activeKind;
  ObjectKind mode = old;
  switch (letter) {
    case 'T': mode = KindThing; break;
    case 'V': mode = KindVertex; break;
    case 'L': mode = KindLineDef; break;
    case 'S': mode = KindSector; break;
    default:
      mode = keys::CharacterOf(key) == keys::CharTab ? NextMode(old) : PreviousMode(old);
      letter = 0;
      break;
  }
  if (letter) ClearSelectionList(&s->selection);
  if (s->selection) {
    SelectionList converted = ConvertedSelection(s->selection, old, mode);
    ClearSelectionList(&s->selection);
    s->selection = converted;
  }
  s->activeKind = mode;
  s->hotObject = static_cast<int16_t>(select0 && LastObjectNumber(mode) >= 0 ? 0 : -1);
  s->prevHotObject = -1;
  StopActivities(s);
  s->fullRedraw = true;
}

void MarkOrBox(EditorState* s) {
  if (s->selectingBox) {
    s->selectingBox = false;
    s->fullRedraw = true;
    SelectionList old = nullptr;
    if (addselbox)
      old = s->selection;
    else
      ClearSelectionList(&s->selection);
    s->selection = CollectObjectsInBox(s->activeKind, s->boxX, s->boxY, PointerMapX(), PointerMapY());
    if (addselbox) {
      const int count = LastObjectNumber(s->activeKind) + 1;
      std::vector<char> in = MembersOf(s->selection, count);
      for (SelectionList n = old; n; n = n->next) {
        if (n->number >= 0 && n->number < count && in[n->number]) continue;
        SelectObject(&s->selection, n->number);
        if (n->number >= 0 && n->number < count) in[n->number] = 1;
      }
      ClearSelectionList(&old);
    }
    if (s->selection) {
      s->hotObject = s->selection->number;
      SoundTone(440, 10);
    } else {
      s->hotObject = -1;
    }
  } else if (ShiftHeld(s->keyShift)) {
    s->boxX = static_cast<int16_t>(PointerMapX());
    s->boxY = static_cast<int16_t>(PointerMapY());
    s->selectingBox = true;
    s->dragging = false;
  } else if (s->hotObject < 0) {
    SoundBeep();
  } else {
    if (SelectionContains(s->selection, s->hotObject))
      UnSelectObject(&s->selection, s->hotObject);
    else
      SelectObject(&s->selection, s->hotObject);
    MouseHide();
    MarkObject(s->activeKind, s->hotObject, 2);
    MouseShow();
    if (s->selection) SoundTone(440, 10);
    s->dragging = false;
  }
}

void StartOrStopDragging(EditorState* s) {
  s->selectingBox = false;
  if (!s->dragging) {
    s->dragging = true;
    RecordDragReference(s);
    return;
  }
  s->dragging = false;
  // Vertexes that now lie on others are merged with them. The selection
  // itself goes to the merge, which keeps its numbers up to date.
  bool merged = false;
  if (s->activeKind == KindVertex) {
    if (s->selection) {
      merged = MergeAfterMove(&s->selection);
    } else if (s->hotObject >= 0) {
      SelectionList one = nullptr;
      SelectObject(&one, s->hotObject);
      merged = MergeAfterMove(&one);
      ClearSelectionList(&one);
    }
  } else if (s->activeKind == KindLineDef && (s->selection || s->hotObject >= 0)) {
    SelectionList one = nullptr;
    if (!s->selection) SelectObject(&one, s->hotObject);
    SelectionList moved = LineDefsToVertexes(s->selection ? s->selection : one);
    ClearSelectionList(&one);
    merged = MergeAfterMove(&moved);
    ClearSelectionList(&moved);
  }
  if (merged) s->fullRedraw = true;
}

void CopyObjects(EditorState* s) {
  if (!s->selection) SelectObject(&s->selection, s->hotObject);
  if (!RoomForCopies(s->activeKind, s->selection)) {
    StopActivities(s);
    s->fullRedraw = true;
    return;
  }
  DuplicateObjects(s->activeKind, s->selection);
  s->dragging = true;
  s->hotObject = s->selection->number;
  RecordDragReference(s);
  s->selectingBox = false;
  s->fullRedraw = true;
}

void DeleteObjects(EditorState* s) {
  bool confirmed = s->activeKind == KindThing || expert;
  if (!confirmed) {
    if (s->selection)
      confirmed = AskYesNo(-1, -1, "Do you really want to delete these objects?",
                           "This will also delete the objects bound to them.");
    else
      confirmed = AskYesNo(-1, -1, "Do you really want to delete this object?",
                           "This will also delete the objects bound to it.");
  }
  if (confirmed) {
    if (s->selection)
      RemoveObjects(s->activeKind, &s->selection);
    else
      RemoveObject(s->activeKind, s->hotObject);
    s->hotObject = -1;
  }
  StopActivities(s);
  s->fullRedraw = true;
}

void InsertObjects(EditorState* s) {
  if (s->activeKind == KindVertex && CountOf(s->selection) >= 2)
    InsertLineDefsAlongVertexes(s);
  else if (s->activeKind == KindLineDef && s->selection)
    InsertSectorOnLineDefs(s);
  else
    InsertOneObject(s);
  StopActivities(s);
  s->fullRedraw = true;
}

namespace {

// Every save of the editor: a file written is noted in the undo history (a
// state from before it no longer matches what the master directory reads);
// a failed one takes back the move of an open patch WAD to ".BAK".
bool SaveLevelTo(const char* name) {
  if (SaveLevel(name)) {
    NoteLevelSaved();
    return true;
  }
  RestoreMovedWad();
  return false;
}

}  // namespace

void SaveCommand(EditorState* s) {
  if (!ConfirmStartingPoints()) return;
  char* name = GetWadFileName(s->episode, s->mission);
  if (!name) return;
  SaveLevelTo(name);
  MemFree(name);
}

void SaveAsCommand(EditorState* s) {
  if (!ConfirmStartingPoints()) return;
  // The name is asked first, so its suggestion comes from the old level.
  char* name = GetWadFileName(s->episode, s->mission);
  if (!name) return;
  int16_t e = s->episode, m = s->mission;
  ChooseLevel(&e, &m);
  const int16_t oldEpisode = s->episode, oldMission = s->mission;
  MasterEntry* const oldLevel = LevelEntry;
  std::vector<SavedEntry> overwritten;
  if (e > 0 && m > 0 && (e != s->episode || m != s->mission)) {
    char marker[LevelNameBytes];
    LevelMarkerName(e, m, marker);
    MasterEntry* target = FindMasterEntry(MasterDirectory, marker);
    if (target && LevelEntry) {
      s->episode = e;
      s->mission = m;
      overwritten = RedirectLevelEntries(target);
    }
  }
  if (!SaveLevelTo(name) && !overwritten.empty()) {
    // Nothing was written: the master directory and the level's name go
    // back to what they were, so the other level is not lost.
    for (const SavedEntry& saved : overwritten) {
      saved.entry->wadfile = saved.wadfile;
      saved.entry->dir = saved.dir;
    }
    LevelEntry = oldLevel;
    s->episode = oldEpisode;
    s->mission = oldMission;
  }
  MemFree(name);
}

void QuitWithSaving(EditorState* s) {
  ClearSelectionList(&s->selection);
  s->fullRedraw = true;
  if (!ConfirmStartingPoints()) return;
  if (!LevelChanged) {
    s->quit = true;
    return;
  }
  char* name = GetWadFileName(s->episode, s->mission);
  if (!name) return;
  // A save that was refused leaves the user's work in the editor.
  if (SaveLevelTo(name)) s->quit = true;
  MemFree(name);
}

void QuitWithoutSaving(EditorState* s) {
  ClearSelectionList(&s->selection);
  s->fullRedraw = true;
  if (!LevelChanged || AskYesNo(-1, -1, "You have unsaved changes.  Do you really want to quit?", nullptr))
    s->quit = true;
}

// ---- The 3D view ----

namespace {

void EditOneObject(ObjectKind kind, int number) {
  SelectionList one = nullptr;
  SelectObject(&one, number);
  EditSelectedObjects(0, 30, kind, one);
  ClearSelectionList(&one);
}

}  // namespace

void Open3DView(EditorState* state) {
  View3DHooks hooks;
  hooks.editObject = EditOneObject;
  // At the pointer, the view looks the way the pointer moved last (the
  // screen's y runs down, the map's up).
  const bool moved = state->lastMoveX != 0 || state->lastMoveY != 0;
  const double towards = std::atan2(-static_cast<double>(state->lastMoveY), state->lastMoveX);
  RunView3D(hooks, ShiftHeld(state->keyShift), PointerMapX(), PointerMapY(), moved ? &towards : nullptr);
  // An undo in the view may have renumbered objects: nothing stays current.
  ClearSelectionList(&state->selection);
  state->hotObject = -1;
  state->prevHotObject = -1;
  state->fullRedraw = true;
}
