// The 3D view's screen: the frame loop, moving, the status line, and the
// edits of the surface under the pointer.
//
// The loop polls: while a movement key or a mouse button is held it moves by
// the time that passed and draws again; otherwise it waits for the next
// event. Held keys are known in the window only; elsewhere (and for a tap
// too short to be seen held) every key press moves one step.
#include "viewers/view3d.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "toolkit/dialogs.h"
#include "toolkit/graphics.h"
#include "toolkit/keys.h"
#include "toolkit/mouse.h"
#include "level/level.h"
#include "level/texnames.h"
#include "level/undo.h"
#include "objects/surfaces.h"
#include "objects/things.h"
#include "platform/bgi.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "services/shell.h"
#include "viewers/pictures.h"
#include "viewers/textures3d.h"
#include "wad/swap.h"
#include "wad/wadfile.h"

namespace {

// Speeds per second, and the steps of a single key press.
constexpr double WalkSpeed = 320, RunFactor = 2, TurnSpeed = M_PI * 0.75, ClimbSpeed = 200;
constexpr double WalkStep = 16, TurnStep = M_PI / 16, ClimbStep = 8;
constexpr double MouseTurn = M_PI / 600;   // per pixel moved with a button held
constexpr int HeightStep = 8, LightStep = 16;
// What a player can climb and the room a player needs.
constexpr int PlayerStepUp = 24, PlayerHeight = 56, PlayerRadius = 16;
constexpr int MaxFrameMs = 60;

constexpr int ScanW = 0x11, ScanA = 0x1E, ScanS = 0x1F, ScanD = 0x20;
constexpr int ScanCtrlLeft = 0x73, ScanCtrlRight = 0x74, ScanCtrlUp = 0x8D, ScanCtrlDown = 0x91;
constexpr int ScanAltLeft = 0x9B, ScanAltRight = 0x9D, ScanAltUp = 0x98, ScanAltDown = 0xA0;

struct Place {
  bool set = false;
  Camera3D camera;
  bool walking = false;
  MasterEntry* level = nullptr;
};
Place Last;

struct Clipboard {
  char wall[9] = {}, flat[9] = {};
};
Clipboard Copied;

struct View {
  Camera3D cam;
  bool walking = false;
  bool help = false;
  Frame3D frame;
  std::vector<uint8_t> image;   // putimage's header, then the pixels
  Pick3D pointed;
  std::string message;
  bool redraw = true;
  const View3DHooks* hooks = nullptr;
  int lastButtons = 0;
  int16_t pressX = 0, pressY = 0;
  bool quit = false;
};

bool ShiftHeld(int flags) { return flags & (SHIFT_LEFT | SHIFT_RIGHT); }

double FloorAt(double x, double y, double fallback) {
  int s = SectorAt3D(x, y);
  RequireObjects(KindSector);
  return s >= 0 ? SectorTable[s].floorh : fallback;
}

Camera3D StartCamera() {
  Camera3D c;
  RequireObjects(KindThing);
  bool found = false;
  for (int i = 0; i < ThingCount; i++)
    if (ThingTable[i].type == 1) {
      c.x = ThingTable[i].x;
      c.y = ThingTable[i].y;
      c.angle = ThingTable[i].angle * M_PI / 180.0;
      found = true;
      break;
    }
  if (!found) {
    c.x = (BoundsMinX + BoundsMaxX) / 2.0;
    c.y = (BoundsMinY + BoundsMaxY) / 2.0;
  }
  c.z = FloorAt(c.x, c.y, 0) + EyeHeight3D;
  return c;
}

// Whether a player going from a to b in a straight line is stopped by a
// linedef: a one-sided or impassable one, a step too high, too little room.
bool Blocked(double ax, double ay, double bx, double by) {
  // The player keeps a radius from what stops it: the move is tested that
  // much further on.
  double length = std::hypot(bx - ax, by - ay);
  if (length > 0) {
    bx += (bx - ax) / length * PlayerRadius;
    by += (by - ay) / length * PlayerRadius;
  }
  RequireObjects(KindLineDef, KindSideDef, KindVertex, KindSector);
  double floorHere = FloorAt(ax, ay, 0);
  for (int i = 0; i < LineDefCount; i++) {
    const LineDef& l = LineDefTable[i];
    const Vertex& p = VertexTable[l.start];
    const Vertex& q = VertexTable[l.end];
    auto side = [&](double x, double y) { return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x); };
    double s1 = side(ax, ay), s2 = side(bx, by);
    if ((s1 > 0) == (s2 > 0)) continue;
    auto side2 = [&](double x, double y) { return (bx - ax) * (y - ay) - (by - ay) * (x - ax); };
    if ((side2(p.x, p.y) > 0) == (side2(q.x, q.y) > 0)) continue;
    if (l.sidedef1 < 0 || l.sidedef2 < 0 || (l.flags & 1)) return true;
    int target = s2 > 0 ? l.sidedef2 : l.sidedef1;   // the side b lies on
    int sector = SideDefTable[target].sector;
    if (sector < 0 || sector >= SectorCount) return true;
    const Sector& t = SectorTable[sector];
    if (t.floorh - floorHere > PlayerStepUp || t.ceilh - std::max<double>(t.floorh, floorHere) < PlayerHeight)
      return true;
  }
  return false;
}

void MoveBy(View* v, double forward, double sideways) {
  double c = std::cos(v->cam.angle), s = std::sin(v->cam.angle);
  double dx = forward * c + sideways * s, dy = forward * s - sideways * c;
  if (dx == 0 && dy == 0) return;
  double nx = v->cam.x + dx, ny = v->cam.y + dy;
  if (v->walking) {
    // Sliding along what stops the player: the move in x alone, or in y.
    if (Blocked(v->cam.x, v->cam.y, nx, ny)) {
      if (!Blocked(v->cam.x, v->cam.y, nx, v->cam.y))
        ny = v->cam.y;
      else if (!Blocked(v->cam.x, v->cam.y, v->cam.x, ny))
        nx = v->cam.x;
      else
        return;
    }
  }
  v->cam.x = std::clamp(nx, -32767.0, 32767.0);
  v->cam.y = std::clamp(ny, -32767.0, 32767.0);
  if (v->walking) v->cam.z = FloorAt(v->cam.x, v->cam.y, v->cam.z - EyeHeight3D) + EyeHeight3D;
  v->redraw = true;
}

void Turn(View* v, double by) {
  v->cam.angle = std::remainder(v->cam.angle + by, 2 * M_PI);
  v->redraw = true;
}

void Climb(View* v, double by) {
  if (v->walking) return;
  v->cam.z = std::clamp(v->cam.z + by, -32767.0, 32767.0);
  v->redraw = true;
}

// ---- What the pointer shows ----

int OtherSector(const Pick3D& p) {
  RequireObjects(KindLineDef, KindSideDef, KindSector);
  if (p.linedef < 0 || p.linedef >= LineDefCount) return -1;
  const LineDef& l = LineDefTable[p.linedef];
  int other = l.sidedef1 == p.sidedef ? l.sidedef2 : l.sidedef1;
  if (other < 0 || other >= SideDefCount) return -1;
  int s = SideDefTable[other].sector;
  return s >= 0 && s < SectorCount ? s : -1;
}

int ThingSector(int thing) {
  RequireObjects(KindThing);
  if (thing < 0 || thing >= ThingCount) return -1;
  return SectorAt3D(ThingTable[thing].x, ThingTable[thing].y);
}

WallPart PartOf(Surface3D s) {
  return s == Surface3D::Upper ? WallPart::Upper : s == Surface3D::Lower ? WallPart::Lower : WallPart::Middle;
}

bool IsWall(Surface3D s) { return s == Surface3D::Upper || s == Surface3D::Middle || s == Surface3D::Lower; }

std::string Describe(const Pick3D& p) {
  char text[80] = "";
  switch (p.surface) {
    case Surface3D::Floor:
    case Surface3D::Ceiling: {
      char name[9];
      SectorFlatName(p.sector, p.surface == Surface3D::Ceiling, name);
      std::snprintf(text, sizeof text, "Sector %d %s %s", p.sector,
                    p.surface == Surface3D::Floor ? "floor" : "ceiling", name);
      break;
    }
    case Surface3D::Upper:
    case Surface3D::Middle:
    case Surface3D::Lower: {
      char name[9];
      SideDefTextureName(p.sidedef, PartOf(p.surface), name);
      const char* part = p.surface == Surface3D::Upper ? "upper" : p.surface == Surface3D::Lower ? "lower" : "middle";
      RequireObjects(KindSideDef);
      std::snprintf(text, sizeof text, "LineDef %d SideDef %d %s %s (%d, %d)", p.linedef, p.sidedef, part, name,
                    SideDefTable[p.sidedef].xoff, SideDefTable[p.sidedef].yoff);
      break;
    }
    case Surface3D::Thing: {
      RequireObjects(KindThing);
      std::snprintf(text, sizeof text, "Thing %d %s", p.thing, ThingTypeName(ThingTable[p.thing].type));
      break;
    }
    default: break;
  }
  return text;
}

// ---- Drawing ----

void DrawPointer(View* v) {
  uint8_t white = static_cast<uint8_t>(NearestPaletteIndex(255, 255, 255));
  int W = v->frame.width, H = v->frame.height;
  uint8_t* px = v->frame.pixels;
  for (int d = -6; d <= 6; d++) {
    if (d > -2 && d < 2) continue;
    int x = CursorX + d, y = CursorY + d * 0;
    if (x >= 0 && x < W && CursorY >= 0 && CursorY < H) px[static_cast<size_t>(y) * W + x] = white;
    int yy = CursorY + d;
    if (CursorX >= 0 && CursorX < W && yy >= 0 && yy < H) px[static_cast<size_t>(yy) * W + CursorX] = white;
  }
}

void DrawHelp() {
  // 15 lines of up to 46 characters, centred.
  const int x1 = MidScreenX - 200, y1 = MidScreenY - 90;
  DrawRaisedBox(x1, y1, x1 + 400, y1 + 170);
  int y = y1 + 10;
  auto line = [&](const char* text) { y = ScreenText(x1 + 14, y, "%s", text); };
  line("3D view keys");
  line("Up/Down, W/S     forward, back (Shift: run)");
  line("Left/Right       turn; A/D step aside");
  line("mouse button     turn with the mouse");
  line("PgUp/PgDn        rise, sink");
  line("G                walk on the floor / fly");
  line("Enter            edit the object pointed at");
  line("T                choose its texture or flat");
  line("[ ]              lower, raise by 8 (Shift 16)");
  line("K L              darker, lighter by 16");
  line("Ctrl+arrows      move texture (Shift: by 8)");
  line("C V              copy, paste texture or flat");
  line("Ctrl+Z, Ctrl+Y   undo, redo");
  line("H                this help");
  line("Esc              back to the map");
}

void DrawStatus(View* v) {
  int sector = SectorAt3D(v->cam.x, v->cam.y);
  RequireObjects(KindSector);
  int light = sector >= 0 ? SectorTable[sector].light : 0;
  double floor = sector >= 0 ? SectorTable[sector].floorh : 0;
  double degrees = v->cam.angle * 180 / M_PI;
  if (degrees < 0) degrees += 360;
  UseColour(0);
  ScreenBox(0, 0, ScreenMaxX, 11);
  UseColour(15);
  ScreenText(2, 2, "X %d Y %d  Z %d (%+d)  Angle %d  Sector %d  Light %d  %s", static_cast<int>(std::floor(v->cam.x)),
             static_cast<int>(std::floor(v->cam.y)), static_cast<int>(std::lround(v->cam.z)),
             static_cast<int>(std::lround(v->cam.z - floor)), static_cast<int>(std::lround(degrees)) % 360, sector,
             light, v->walking ? "Walk" : "Fly");
  std::string pointed = v->message.empty() ? Describe(v->pointed) : v->message;
  if (!pointed.empty()) {
    UseColour(0);
    ScreenBox(0, ScreenMaxY - 11, ScreenMaxX, ScreenMaxY);
    UseColour(14);
    ScreenText(2, ScreenMaxY - 9, "%s", pointed.c_str());
  }
}

void DrawFrame(View* v) {
  v->frame.pickX = CursorX;
  v->frame.pickY = CursorY;
  // The pick of this frame decides the highlight: draw again when it moved.
  for (int pass = 0; pass < 2; pass++) {
    RenderFrame3D(v->cam, &v->frame);
    if (v->frame.picked == v->frame.highlight) break;
    v->frame.highlight = v->frame.picked;
  }
  v->pointed = v->frame.picked;
  DrawPointer(v);
  putimage(0, 0, v->image.data(), COPY_PUT);
  DrawStatus(v);
  if (v->help) DrawHelp();
  v->redraw = false;
}

// ---- Edits ----

// After anything that may have changed the level: one undo step, and the
// nodes again when the geometry is no longer what they were built from.
void AfterChange(View* v, bool changed) {
  if (!changed) {
    SoundBeep();
    return;
  }
  NoteLevelAction();
  v->redraw = true;
}

bool CheckScene(View* v) {
  if (Scene3DMatchesLevel()) return true;
  std::string problem;
  if (BuildScene3D(&problem)) return true;
  ShowNotice(-1, -1, "The 3D view cannot show this level:", problem.c_str());
  v->quit = true;
  return false;
}

void MoveHeight(View* v, int by) {
  const Pick3D& p = v->pointed;
  bool changed = false;
  switch (p.surface) {
    case Surface3D::Floor: changed = MoveSectorFloor(p.sector, by); break;
    case Surface3D::Ceiling: changed = MoveSectorCeiling(p.sector, by); break;
    case Surface3D::Upper: changed = MoveSectorCeiling(OtherSector(p), by); break;
    case Surface3D::Lower: changed = MoveSectorFloor(OtherSector(p), by); break;
    case Surface3D::Thing: changed = MoveSectorFloor(ThingSector(p.thing), by); break;
    default: break;
  }
  AfterChange(v, changed);
  if (changed && v->walking) v->cam.z = FloorAt(v->cam.x, v->cam.y, v->cam.z - EyeHeight3D) + EyeHeight3D;
}

void ChangeLight(View* v, int by) {
  const Pick3D& p = v->pointed;
  int sector = p.surface == Surface3D::Thing ? ThingSector(p.thing) : p.sector;
  AfterChange(v, p.surface != Surface3D::None && ChangeSectorLight(sector, by));
}

void MoveOffsets(View* v, int dx, int dy) {
  const Pick3D& p = v->pointed;
  AfterChange(v, IsWall(p.surface) && MoveSideDefOffsets(p.sidedef, dx, dy));
}

void CopySurface(View* v) {
  const Pick3D& p = v->pointed;
  char name[9];
  if (IsWall(p.surface)) {
    SideDefTextureName(p.sidedef, PartOf(p.surface), name);
    if (IsNoTexture(name)) return SoundBeep();
    std::memcpy(Copied.wall, name, 9);
    v->message = std::string("Copied wall texture ") + name;
  } else if (p.surface == Surface3D::Floor || p.surface == Surface3D::Ceiling) {
    SectorFlatName(p.sector, p.surface == Surface3D::Ceiling, name);
    std::memcpy(Copied.flat, name, 9);
    v->message = std::string("Copied flat ") + name;
  } else {
    return SoundBeep();
  }
  v->redraw = true;
}

void PasteSurface(View* v) {
  const Pick3D& p = v->pointed;
  bool changed = false;
  if (IsWall(p.surface) && Copied.wall[0])
    changed = SetSideDefTexture(p.sidedef, PartOf(p.surface), Copied.wall);
  else if ((p.surface == Surface3D::Floor || p.surface == Surface3D::Ceiling) && Copied.flat[0])
    changed = SetSectorFlat(p.sector, p.surface == Surface3D::Ceiling, Copied.flat);
  AfterChange(v, changed);
}

void ChooseSurface(View* v) {
  const Pick3D p = v->pointed;
  char name[9];
  bool changed = false;
  MouseHide();
  if (IsWall(p.surface)) {
    SideDefTextureName(p.sidedef, PartOf(p.surface), name);
    if (WallTextureCount <= 0) LoadWallTextureNames();
    PickWallTexture(-1, -1, "Choose a wall texture", WallTextureCount, WallTextureNames, name);
    if (name[0]) changed = SetSideDefTexture(p.sidedef, PartOf(p.surface), name);
  } else if (p.surface == Surface3D::Floor || p.surface == Surface3D::Ceiling) {
    bool ceiling = p.surface == Surface3D::Ceiling;
    SectorFlatName(p.sector, ceiling, name);
    if (FlatCount <= 0) LoadFlatNames();
    PickFlat(-1, -1, ceiling ? "Choose a ceiling texture" : "Choose a floor texture", FlatCount, FlatNames, name);
    if (name[0]) changed = SetSectorFlat(p.sector, ceiling, name);
  } else {
    MouseShow();
    return SoundBeep();
  }
  MouseShow();
  v->redraw = true;
  if (changed) AfterChange(v, true);
}

void EditPointed(View* v) {
  const Pick3D p = v->pointed;
  if (!v->hooks || !v->hooks->editObject || p.surface == Surface3D::None) return SoundBeep();
  if (p.surface == Surface3D::Thing)
    v->hooks->editObject(KindThing, p.thing);
  else if (IsWall(p.surface))
    v->hooks->editObject(KindLineDef, p.linedef);
  else
    v->hooks->editObject(KindSector, p.sector);
  NoteLevelAction();
  v->redraw = true;
  CheckScene(v);
}

void UndoOrRedo(View* v, bool redo) {
  if (!(redo ? RedoLevelAction() : UndoLevelAction())) return SoundBeep();
  v->frame.highlight = Pick3D{};
  v->redraw = true;
  if (CheckScene(v) && v->walking) v->cam.z = FloorAt(v->cam.x, v->cam.y, v->cam.z - EyeHeight3D) + EyeHeight3D;
}

// ---- Keys ----

bool IsMovementScan(int scan) {
  return scan == keys::ScanUp || scan == keys::ScanDown || scan == keys::ScanLeft || scan == keys::ScanRight ||
         scan == keys::ScanPgUp || scan == keys::ScanPgDn || scan == ScanW || scan == ScanA || scan == ScanS ||
         scan == ScanD;
}

// One step of a movement key pressed and let go before a frame saw it held.
void StepFor(View* v, int scan, bool run) {
  double k = run ? RunFactor : 1;
  switch (scan) {
    case keys::ScanUp: case ScanW: MoveBy(v, WalkStep * k, 0); break;
    case keys::ScanDown: case ScanS: MoveBy(v, -WalkStep * k, 0); break;
    case keys::ScanLeft: Turn(v, TurnStep * k); break;
    case keys::ScanRight: Turn(v, -TurnStep * k); break;
    case ScanA: MoveBy(v, 0, -WalkStep * k); break;
    case ScanD: MoveBy(v, 0, WalkStep * k); break;
    case keys::ScanPgUp: Climb(v, ClimbStep * k); break;
    case keys::ScanPgDn: Climb(v, -ClimbStep * k); break;
    default: break;
  }
}

void HandleKey(View* v, int key, int flags) {
  const int scan = keys::ScanCodeOf(key), ch = keys::CharacterOf(key);
  const bool shift = ShiftHeld(flags);
  const int offsetStep = shift ? 8 : 1;
  const int heightStep = shift ? 2 * HeightStep : HeightStep;
  v->message.clear();
  if (ch == keys::CharEsc) {
    v->quit = true;
    return;
  }
  if (key == keys::CtrlZ) return UndoOrRedo(v, shift);
  if (key == keys::CtrlY) return UndoOrRedo(v, true);
  // Texture offsets: the texture moves the way the arrow points.
  if (scan == ScanCtrlLeft || scan == ScanAltLeft) return MoveOffsets(v, offsetStep, 0);
  if (scan == ScanCtrlRight || scan == ScanAltRight) return MoveOffsets(v, -offsetStep, 0);
  if (scan == ScanCtrlUp || scan == ScanAltUp) return MoveOffsets(v, 0, offsetStep);
  if (scan == ScanCtrlDown || scan == ScanAltDown) return MoveOffsets(v, 0, -offsetStep);
  if (ch == 0 || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) {
    if (IsMovementScan(scan)) {
      // Held in the window: the frame loop moves for as long as it is.
      if (!KeyHeld(scan)) StepFor(v, scan, shift);
      return;
    }
  }
  switch (ch) {
    case keys::CharEnter: return EditPointed(v);
    case 'g': case 'G':
      v->walking = !v->walking;
      if (v->walking) v->cam.z = FloorAt(v->cam.x, v->cam.y, v->cam.z - EyeHeight3D) + EyeHeight3D;
      v->redraw = true;
      return;
    case 'h': case 'H': v->help = !v->help; v->redraw = true; return;
    case 't': case 'T': return ChooseSurface(v);
    case ']': return MoveHeight(v, heightStep);
    case '}': return MoveHeight(v, 2 * HeightStep);
    case '[': return MoveHeight(v, -heightStep);
    case '{': return MoveHeight(v, -2 * HeightStep);
    case 'l': case 'L': return ChangeLight(v, LightStep);
    case 'k': case 'K': return ChangeLight(v, -LightStep);
    case 'c': case 'C': return CopySurface(v);
    case 'v': case 'V': return PasteSurface(v);
    default: SoundBeep(); return;
  }
}

// Movement for as long as keys are held: by the time since the last frame.
bool MoveHeld(View* v, double seconds) {
  bool any = false;
  bool run = ShiftHeld(bioskey(KEYBOARD_SHIFTS));
  if (bioskey(KEYBOARD_SHIFTS) & (SHIFT_CTRL | SHIFT_ALT)) return false;   // the arrows move offsets then
  double k = run ? RunFactor : 1;
  double forward = 0, sideways = 0, turn = 0, climb = 0;
  if (KeyHeld(keys::ScanUp) || KeyHeld(ScanW)) forward += 1;
  if (KeyHeld(keys::ScanDown) || KeyHeld(ScanS)) forward -= 1;
  if (KeyHeld(ScanA)) sideways -= 1;
  if (KeyHeld(ScanD)) sideways += 1;
  if (KeyHeld(keys::ScanLeft)) turn += 1;
  if (KeyHeld(keys::ScanRight)) turn -= 1;
  if (KeyHeld(keys::ScanPgUp)) climb += 1;
  if (KeyHeld(keys::ScanPgDn)) climb -= 1;
  if (turn != 0) Turn(v, turn * TurnSpeed * k * seconds), any = true;
  if (forward != 0 || sideways != 0) MoveBy(v, forward * WalkSpeed * k * seconds, sideways * WalkSpeed * k * seconds), any = true;
  if (climb != 0) Climb(v, climb * ClimbSpeed * k * seconds), any = true;
  return any;
}

void PollMouse(View* v) {
  if (!MousePresent) return;
  int16_t x = CursorX, y = CursorY, buttons = 0;
  GetMouseState(&x, &y, &buttons);
  if (buttons && !v->lastButtons) {
    v->pressX = x;
    v->pressY = y;
  }
  if (buttons && v->lastButtons) {
    int dx = x - v->pressX;
    if (dx != 0) {
      Turn(v, -dx * MouseTurn);
      SetMousePosition(v->pressX, v->pressY);
      x = v->pressX;
      y = v->pressY;
    }
  }
  v->lastButtons = buttons;
  if (x != CursorX || y != CursorY) v->redraw = true;
  CursorX = x;
  CursorY = y;
}

void RunLoop(View* v) {
  uint32_t last = PlatformTicks();
  while (!v->quit) {
    PollMouse(v);
    uint32_t now = PlatformTicks();
    double seconds = std::min<uint32_t>(now - last, MaxFrameMs) / 1000.0;
    last = now;
    bool moving = MoveHeld(v, seconds);
    if (v->redraw) DrawFrame(v);
    if (HeadlessBackend() && !HeadlessInputQueued()) {
      v->quit = true;   // a test's input ran out: nothing more can come
      break;
    }
    if (bioskey(KEYBOARD_READY)) {
      int key = bioskey(KEYBOARD_READ);
      int flags = bioskey(KEYBOARD_SHIFTS);
      HandleKey(v, key, flags);
      continue;
    }
    if (!moving && !v->lastButtons && !v->redraw) DisplayWait(10);
  }
}

}  // namespace

void RunView3D(const View3DHooks& hooks, bool atPointer, int mapX, int mapY, const double* angle) {
  std::string problem;
  if (!BuildScene3D(&problem)) {
    ShowNotice(-1, -1, "The 3D view cannot show this level:", problem.c_str());
    return;
  }
  int mode = EnterFullPaletteMode();
  if (mode == 0) {
    ForgetScene3D();
    ShowNotice(-1, -1, "The 3D view needs a screen of 256 colours,", "and none could be opened.");
    return;
  }
  MouseHide();
  View v;
  v.hooks = &hooks;
  if (Last.level != LevelEntry) Last = Place{};
  if (Last.set) {
    v.cam = Last.camera;
    v.walking = Last.walking;
  } else {
    v.cam = StartCamera();
  }
  if (atPointer) {
    v.cam.x = mapX;
    v.cam.y = mapY;
    v.cam.z = FloorAt(mapX, mapY, 0) + EyeHeight3D;
    if (angle) v.cam.angle = *angle;
  }
  v.frame.width = ScreenMaxX + 1;
  v.frame.height = ScreenMaxY + 1;
  v.image.assign(4 + static_cast<size_t>(v.frame.width) * v.frame.height, 0);
  auto wm1 = static_cast<int16_t>(v.frame.width - 1), hm1 = static_cast<int16_t>(v.frame.height - 1);
  std::memcpy(v.image.data(), &wm1, 2);
  std::memcpy(v.image.data() + 2, &hm1, 2);
  v.frame.pixels = v.image.data() + 4;
  v.frame.sky = SkyTextureOf(LevelEntry ? std::string(LevelEntry->dir.name, strnlen(LevelEntry->dir.name, 8)).c_str() : "");
  CursorX = std::clamp<int16_t>(CursorX, 0, ScreenMaxX);
  CursorY = std::clamp<int16_t>(CursorY, 0, ScreenMaxY);
  if (MousePresent) SetMousePosition(CursorX, CursorY);
  RunLoop(&v);
  Last.set = true;
  Last.camera = v.cam;
  Last.walking = v.walking;
  Last.level = LevelEntry;
  ForgetScene3D();
  ForgetPictures3D();
  LeaveFullPaletteMode(mode);
  CursorX = std::clamp<int16_t>(CursorX, 0, ScreenMaxX);
  CursorY = std::clamp<int16_t>(CursorY, 0, ScreenMaxY);
  if (MousePresent) {
    SetMouseLimitsToScreen();
    SetMousePosition(CursorX, CursorY);
  }
  MouseShow();
}

void ForgetView3DPlace() { Last = Place{}; }

Camera3D View3DCamera() { return Last.set ? Last.camera : StartCamera(); }
bool View3DWalking() { return Last.walking; }
