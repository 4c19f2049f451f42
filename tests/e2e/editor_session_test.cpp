// An editing session as a user has it: the real program at a terminal, `e 1 1`
// typed at its prompt, the editor's window on a private X server driven with
// xdotool (pointer, mark, drag of a vertex, a new thing, F2, quit), then the
// saved patch WAD read back at the prompt and in-process, and its derived
// entries held against what the node builder makes for the same geometry.
//
// Every step waits for the program to show that it has taken the previous
// one (the pointer's coordinates, the info bar, a changed picture), never for
// a fixed time, so that a loaded machine only makes the test slower.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e/prompt_run.h"
#include "level/level.h"
#include "level/nodes.h"
#include "level/save.h"
#include "platform/font.h"
#include "shell/settings.h"
#include "support/testenv.h"
#include "support/wadwriter.h"
#include "support/xsession.h"
#include "wad/wadfile.h"

namespace fs = std::filesystem;

namespace {

// ---- The program at a pseudo-terminal, with its window on the X server ----

struct TerminalProgram {
  int fd = -1;
  pid_t pid = -1;
  std::string seen;

  TerminalProgram(const std::string& display, const std::vector<std::string>& args) {
    std::string program = std::string(ZANT_BINARY_DIR) + "/zant";
    pid = forkpty(&fd, nullptr, nullptr, nullptr);
    if (pid == 0) {
      setenv("DISPLAY", display.c_str(), 1);
      std::vector<char*> argv{program.data()};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
  }
  ~TerminalProgram() {
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (fd >= 0) close(fd);
  }
  // Reads until text has appeared count times in all output so far.
  bool WaitFor(const std::string& text, int count = 1, int seconds = 60) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      int found = 0;
      for (size_t at = seen.find(text); at != std::string::npos; at = seen.find(text, at + 1)) found++;
      if (found >= count) return true;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
      char buffer[4096];
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) return false;
      seen.append(buffer, static_cast<size_t>(n));
    }
  }
  void Type(const std::string& keys) {
    ASSERT_EQ(write(fd, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  int Wait() {
    int status = 0;
    for (int i = 0; i < 600; i++) {
      // The terminal must be read, or a program with more to say blocks.
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 0) > 0) {
        char buffer[4096];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) seen.append(buffer, static_cast<size_t>(n));
      }
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return -1;
  }
};

// ---- Pictures of the window ----

struct Picture {
  unsigned width = 0, height = 0;
  std::vector<uint8_t> rgb;
  bool operator==(const Picture&) const = default;
};

// A window's picture from xwd's dump format (32 bits per pixel).
Picture ReadXwd(const std::string& path) {
  Picture pic;
  std::ifstream in(path, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto card = [&](size_t index) {
    size_t at = index * 4;
    if (at + 4 > data.size()) return 0u;
    const auto* p = reinterpret_cast<const uint8_t*>(data.data() + at);
    return unsigned(p[0]) << 24 | unsigned(p[1]) << 16 | unsigned(p[2]) << 8 | p[3];
  };
  unsigned headerSize = card(0), width = card(4), height = card(5), byteOrder = card(7);
  unsigned bitsPerPixel = card(11), bytesPerLine = card(12), colours = card(19);
  unsigned masks[3] = {card(14), card(15), card(16)};
  if (card(1) != 7 || card(2) != 2 || bitsPerPixel != 32) return pic;
  size_t start = size_t(headerSize) + size_t(colours) * 12;
  if (data.size() < start + size_t(bytesPerLine) * height) return pic;
  pic.width = width;
  pic.height = height;
  pic.rgb.resize(size_t(width) * height * 3);
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x) {
      const auto* p = reinterpret_cast<const uint8_t*>(data.data() + start + size_t(y) * bytesPerLine + x * 4);
      unsigned v = byteOrder == 0 ? unsigned(p[0]) | unsigned(p[1]) << 8 | unsigned(p[2]) << 16 | unsigned(p[3]) << 24
                                  : unsigned(p[3]) | unsigned(p[2]) << 8 | unsigned(p[1]) << 16 | unsigned(p[0]) << 24;
      for (int k = 0; k < 3; ++k) {
        unsigned shift = 0;
        while (shift < 32 && !((masks[k] >> shift) & 1)) ++shift;
        pic.rgb[(size_t(y) * width + x) * 3 + size_t(k)] = uint8_t((v & masks[k]) >> shift);
      }
    }
  return pic;
}

const int StandardRgb[16][3] = {
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},   {0, 170, 170}, {170, 0, 0},    {170, 0, 170},
    {170, 85, 0},    {170, 170, 170}, {85, 85, 85},  {85, 85, 255}, {85, 255, 85},  {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85}, {255, 255, 255}};

// The standard colour of a framebuffer pixel, or -1.
int ColourAt(const Picture& pic, int x, int y) {
  if (x < 0 || y < 0 || unsigned(x) >= pic.width || unsigned(y) >= pic.height) return -1;
  const uint8_t* p = &pic.rgb[(size_t(y) * pic.width + unsigned(x)) * 3];
  for (int c = 0; c < 16; ++c)
    if (p[0] == StandardRgb[c][0] && p[1] == StandardRgb[c][1] && p[2] == StandardRgb[c][2]) return c;
  return -1;
}

// Every lit pixel of the text's glyphs, top left corner at (x, y), has the colour.
bool TextAt(const Picture& pic, int x, int y, const std::string& text, int colour) {
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t* glyph = Font8x8[static_cast<unsigned char>(text[i])];
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col)
        if ((glyph[row] & (0x80 >> col)) && ColourAt(pic, x + int(i) * 8 + col, y + row) != colour) return false;
  }
  return true;
}

bool TextAnywhere(const Picture& pic, const std::string& text, int colour) {
  for (int y = 0; y + 8 <= int(pic.height); ++y)
    for (int x = 0; x + 8 * int(text.size()) <= int(pic.width); ++x)
      if (TextAt(pic, x, y, text, colour)) return true;
  return false;
}

bool AreaIs(const Picture& pic, int x1, int y1, int x2, int y2, int colour) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (ColourAt(pic, x, y) != colour) return false;
  return true;
}

bool AreaDiffers(const Picture& a, const Picture& b, int x1, int y1, int x2, int y2) {
  if (a.width != b.width || a.height != b.height) return true;
  for (int y = std::max(0, y1); y <= y2 && y < int(a.height); ++y)
    for (int x = std::max(0, x1); x <= x2 && x < int(a.width); ++x)
      for (int k = 0; k < 3; ++k)
        if (a.rgb[(size_t(y) * a.width + x) * 3 + k] != b.rgb[(size_t(y) * b.width + x) * 3 + k]) return true;
  return false;
}

// ---- The view the editor starts with ----

// The editor starts at scale 1/8 (the zoom Setting's default) with the
// level's bounding box centred on the 640x480 screen; these are its
// transforms, in the same arithmetic.
struct View {
  int viewX = 0, viewY = 0;
  float zoom = 1.0f / 8;
  int ToScreenX(int x) const { return 319 + int(float(int16_t(x - viewX)) * zoom); }
  int ToScreenY(int y) const { return 239 + int(float(int16_t(viewY - y)) * zoom); }
  int ToMapX(int sx) const { return viewX + int(float(sx - 319) / zoom); }
  int ToMapY(int sy) const { return viewY + int(float(239 - sy) / zoom); }
};

struct LevelCopy {
  std::vector<Thing> things;
  std::vector<LineDef> linedefs;
  std::vector<SideDef> sidedefs;
  std::vector<Vertex> vertexes;
  std::vector<Sector> sectors;
};

LevelCopy CopyLevel() {
  return {{ThingTable, ThingTable + ThingCount},
          {LineDefTable, LineDefTable + LineDefCount},
          {SideDefTable, SideDefTable + SideDefCount},
          {VertexTable, VertexTable + VertexCount},
          {SectorTable, SectorTable + SectorCount}};
}

template <typename T> bool SameRecords(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// Screen distance from (px, py) to the linedef's segment.
double DistanceToLineDef(const View& v, const LevelCopy& l, const LineDef& ld, int px, int py) {
  double x1 = v.ToScreenX(l.vertexes[ld.start].x), y1 = v.ToScreenY(l.vertexes[ld.start].y);
  double x2 = v.ToScreenX(l.vertexes[ld.end].x), y2 = v.ToScreenY(l.vertexes[ld.end].y);
  double dx = x2 - x1, dy = y2 - y1, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? std::clamp(((px - x1) * dx + (py - y1) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(px - (x1 + t * dx), py - (y1 + t * dy));
}

// The level entries of a PWAD: marker and the ten after it, by name.
struct EntryData {
  std::string name;
  std::vector<uint8_t> data;
};

std::vector<EntryData> LevelEntriesOf(const std::string& path) {
  std::vector<uint8_t> wad = ReadWholeFile(path);
  auto int32 = [&](size_t at) {
    return int32_t(wad.at(at) | wad.at(at + 1) << 8 | wad.at(at + 2) << 16 | uint32_t(wad.at(at + 3)) << 24);
  };
  std::vector<EntryData> entries;
  int32_t count = int32(4), offset = int32(8);
  for (int32_t i = 0; i < count; i++) {
    size_t at = size_t(offset) + 16 * size_t(i);
    int32_t start = int32(at), size = int32(at + 4);
    EntryData e;
    e.name.assign(reinterpret_cast<const char*>(&wad[at + 8]), strnlen(reinterpret_cast<const char*>(&wad[at + 8]), 8));
    e.data.assign(wad.begin() + start, wad.begin() + start + size);
    entries.push_back(e);
  }
  return entries;
}

const char* const PromptLine = "[? for help]> ";
const char* const Question = "Press Y to confirm, or any other key to cancel";
// The one question whose yes cancels the save.
const char* const YesReturns = "Press Y to return to the editor.";

// The program at a terminal on its own X server, in a scratch directory that
// holds a copy of freedoom1.wad, with the editor's window once it is open.
struct Session {
  ScratchDir dir;
  XSession x{1600, 1200};
  std::unique_ptr<TerminalProgram> zant;
  std::string id;
  View view;
  Picture last;   // the picture the last wait saw

  Session() { fs::copy_file(FreedoomWad, dir.File("freedoom1.wad")); }

  // Starts the program with the arguments, types the command at its prompt
  // and finds the editor's window.
  ::testing::AssertionResult Start(const std::vector<std::string>& args, const std::string& command) {
    if (!x.Started()) return ::testing::AssertionFailure() << "no X server";
    zant = std::make_unique<TerminalProgram>(x.display, args);
    if (zant->pid <= 0) return ::testing::AssertionFailure() << "no program";
    if (!zant->WaitFor(PromptLine)) return ::testing::AssertionFailure() << "no prompt: " << zant->seen;
    zant->Type(command + "\n");
    id = x.Run("timeout 60 xdotool search --sync --onlyvisible --name '^ZANT$' | head -1");
    if (id.empty()) return ::testing::AssertionFailure() << "no window: " << zant->seen;
    id.pop_back();
    return ::testing::AssertionSuccess();
  }
  void Xdo(const std::string& args) {
    int status = -1;
    x.Run("xdotool " + args, &status);
    EXPECT_EQ(status, 0) << "xdotool " << args;
  }
  // The window shows the 640x480 framebuffer at twice its size.
  Picture Shot() {
    x.Run("xwd -silent -id " + id + " -out " + dir.File("w.xwd"));
    Picture win = ReadXwd(dir.File("w.xwd")), pic;
    if (win.width != 1280 || win.height != 960) return pic;
    pic.width = 640;
    pic.height = 480;
    pic.rgb.resize(640 * 480 * 3);
    for (unsigned y = 0; y < 480; ++y)
      for (unsigned x = 0; x < 640; ++x)
        std::memcpy(&pic.rgb[(y * 640 + x) * 3], &win.rgb[((y * 2 + 1) * 1280 + x * 2 + 1) * 3], 3);
    return pic;
  }
  bool WaitUntil(const std::string& what, const std::function<bool(const Picture&)>& shown) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      last = Shot();
      if (last.width == 640 && shown(last)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "the window never showed " << what;
    return false;
  }
  // Moves the pointer; the loop shows its map coordinates once it has taken
  // the move.
  bool PointTo(int fx, int fy) {
    Xdo("mousemove --window " + id + " " + std::to_string(fx * 2 + 1) + " " + std::to_string(fy * 2 + 1));
    std::string coordinates = std::to_string(view.ToMapX(fx)) + ", " + std::to_string(view.ToMapY(fy));
    return WaitUntil("the coordinates " + coordinates,
                     [&](const Picture& p) { return TextAt(p, 639 - 170, 4, coordinates, 1); });
  }
  // The info bar: the mode and the level, then "#" or "*" while changes are
  // unsaved (or neither when flagged is false).
  bool InfoBar(const std::string& text, bool flagged = true) {
    return WaitUntil("\"" + text + "\" in the info bar", [&](const Picture& p) { return InfoBarShows(p, text, flagged); });
  }
  static bool InfoBarShows(const Picture& p, const std::string& text, bool flagged) {
    int after = 5 + int(text.size()) * 8;
    return TextAt(p, 5, 471, text, 0) && (flagged || AreaIs(p, after, 471, after + 15, 478, 7));
  }
  // Answers the questions on the way (yes, except to the one whose yes goes
  // back to the editor) until the wanted picture shows.
  bool AnswerUntil(const std::string& what, const std::function<bool(const Picture&)>& shown) {
    for (int questions = 0; questions < 6; questions++) {
      bool asked = false;
      if (!WaitUntil(what, [&](const Picture& p) {
            asked = TextAnywhere(p, Question, 14);
            return asked || shown(p);
          }))
        return false;
      if (!asked) return true;
      Picture asking = last;
      Xdo(TextAnywhere(asking, YesReturns, 15) ? "key n" : "key y");
      WaitUntil("the question answered", [&](const Picture& p) { return !(p == asking); });
    }
    ADD_FAILURE() << "too many questions";
    return false;
  }
  // F2 with the proposed file name accepted; returns when the editor shows
  // the level again with nothing left unsaved.
  bool SaveAs(const std::string& proposed, const std::string& infoBarText) {
    Xdo("key F2");
    const int fx = (639 - 26 - 25 * 8) / 2, fy = (479 - 50) / 2;
    if (!AnswerUntil("the file dialog proposing " + proposed, [&](const Picture& p) {
          return TextAt(p, fx + 10, fy + 8, "Name of the new WAD file:", 15) && TextAt(p, fx + 13, fy + 31, proposed, 15);
        }))
      return false;
    Xdo("key Return");
    return AnswerUntil("the saved level", [&](const Picture& p) { return InfoBarShows(p, infoBarText, false); });
  }
  // Q leaves the editor (answering what it asks) and the prompt comes back.
  bool Quit() {
    Xdo("key q");
    for (int questions = 0; questions < 6; questions++) {
      if (zant->WaitFor(PromptLine, 2, 5)) return true;
      Picture p = Shot();
      if (p.width == 640 && TextAnywhere(p, Question, 14)) Xdo(TextAnywhere(p, YesReturns, 15) ? "key n" : "key y");
    }
    return zant->WaitFor(PromptLine, 2);
  }
  // Quits the program at the prompt; its exit status.
  int QuitProgram() {
    zant->Type("q\n");
    EXPECT_TRUE(zant->WaitFor("Goodbye...")) << zant->seen;
    return zant->Wait();
  }
};

// The saved level as the loader reads it over the main WAD.
LevelCopy SavedLevel(const char* patch, int episode, int mission) {
  testing::internal::CaptureStdout();
  MountMainWad("freedoom1.wad");
  MountPatchWad(patch);
  testing::internal::GetCapturedStdout();
  LoadLevel(episode, mission);
  LevelCopy level = CopyLevel();
  ForgetLevel();
  CloseAllWads();
  return level;
}

TEST(EditorSession, EditDragInsertSaveAndReloadAtThePrompt) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  Session s;

  // What the user will see: the level as loaded, and where its objects lie
  // on the screen the editor starts with.
  testing::internal::CaptureStdout();
  MountMainWad("freedoom1.wad");
  testing::internal::GetCapturedStdout();
  LoadLevel(1, 1);
  const LevelCopy original = CopyLevel();
  View& view = s.view;
  view.viewX = (BoundsMinX + BoundsMaxX) / 2;
  view.viewY = (BoundsMinY + BoundsMaxY) / 2;
  ForgetLevel();
  CloseAllWads();

  // A vertex away from the menu bar, the panel and the screen edges, with no
  // other vertex or linedef near where it starts or where it is dragged to
  // (so the pick finds it alone and the move merges nothing).
  const int dragPixels = 10;
  auto clearOfVertexes = [&](int sx, int sy, int except, int margin) {
    for (size_t n = 0; n < original.vertexes.size(); n++)
      if (int(n) != except && std::abs(view.ToScreenX(original.vertexes[n].x) - sx) <= margin &&
          std::abs(view.ToScreenY(original.vertexes[n].y) - sy) <= margin)
        return false;
    return true;
  };
  auto clearOfLineDefs = [&](int sx, int sy, int except, double margin) {
    for (const LineDef& ld : original.linedefs)
      if (ld.start != except && ld.end != except && DistanceToLineDef(view, original, ld, sx, sy) < margin)
        return false;
    return true;
  };
  int vertex = -1, vx = 0, vy = 0;
  for (size_t n = 0; n < original.vertexes.size() && vertex < 0; n++) {
    int sx = view.ToScreenX(original.vertexes[n].x), sy = view.ToScreenY(original.vertexes[n].y);
    if (sx < 80 || sx > 500 || sy < 60 || sy > 300) continue;
    if (!clearOfVertexes(sx, sy, int(n), 14) || !clearOfVertexes(sx + dragPixels, sy, int(n), 14)) continue;
    if (!clearOfLineDefs(sx + dragPixels, sy, int(n), 5)) continue;
    vertex = int(n);
    vx = sx;
    vy = sy;
  }
  ASSERT_GE(vertex, 0) << "no vertex fits";
  // An empty spot for the new thing.
  int px = -1, py = -1;
  for (int sy = 80; sy <= 300 && px < 0; sy += 10)
    for (int sx = 100; sx <= 520 && px < 0; sx += 10) {
      if (!clearOfVertexes(sx, sy, -1, 16) || !clearOfLineDefs(sx, sy, -1, 8)) continue;
      if (std::abs(sx - vx) < 40 && std::abs(sy - vy) < 40) continue;
      bool nearThing = false;
      for (const Thing& t : original.things)
        nearThing |= std::abs(view.ToScreenX(t.x) - sx) <= 16 && std::abs(view.ToScreenY(t.y) - sy) <= 16;
      if (!nearThing) {
        px = sx;
        py = sy;
      }
    }
  ASSERT_GE(px, 0) << "no empty spot";

  // Typed in lower case: the prompt upper-cases the line.
  ASSERT_TRUE(s.Start({"-w", "freedoom1.wad", "-v", "0", "+reminder1"}, "e 1 1"));
  ASSERT_TRUE(s.InfoBar("Editing Things on E1M1", false)) << s.zant->seen;

  // F1: the help box of the mode, until a key is pressed.
  s.Xdo("key F1");
  ASSERT_TRUE(s.WaitUntil("the help box", [](const Picture& p) {
    return TextAt(p, 237, 70, "Zantwork", 11) && TextAt(p, 313 - 17 * 4, 82, "- Things Editor -", 11) &&
           TextAt(p, 147, 275, "D     - Toggle drag mode", 0) &&
           TextAt(p, 147, 370, "Please read ZANT.TXT for more information", 0) &&
           TextAt(p, 147, 390, "Press any key to return to the editor...", 14);
  }));
  s.Xdo("key space");
  ASSERT_TRUE(s.WaitUntil("the map again", [](const Picture& p) {
    return !TextAt(p, 237, 70, "Zantwork", 11) && Session::InfoBarShows(p, "Editing Things on E1M1", false);
  }));

  // Vertex mode; the pointer on the vertex picks it.
  s.Xdo("key v");
  ASSERT_TRUE(s.InfoBar("Editing Vertices on E1M1", false));
  ASSERT_TRUE(s.PointTo(vx, vy));
  // Mark it with the left button; the mark changes the picture round it.
  Picture before = s.last;
  s.Xdo("click 1");
  ASSERT_TRUE(s.WaitUntil("the vertex marked",
                          [&](const Picture& p) { return AreaDiffers(p, before, vx - 8, vy - 8, vx + 8, vy + 8); }));
  // Drag it to the right with the right button held, in small steps, each
  // one taken before the next.
  s.Xdo("mousedown 3");
  for (int step = 2; step <= dragPixels; step += 2) ASSERT_TRUE(s.PointTo(vx + step, vy));
  s.Xdo("mouseup 3");
  ASSERT_TRUE(s.InfoBar("Editing Vertices on E1M1 #"));

  // Thing mode; a new thing where the pointer is.
  s.Xdo("key t");
  ASSERT_TRUE(s.InfoBar("Editing Things on E1M1 #"));
  ASSERT_TRUE(s.PointTo(px, py));
  before = s.last;
  s.Xdo("key Insert");
  ASSERT_TRUE(s.WaitUntil("the new thing",
                          [&](const Picture& p) { return AreaDiffers(p, before, px - 10, py - 10, px + 10, py + 10); }));

  // F2: the file dialog proposes E1M1.WAD for a level of the main WAD.
  ASSERT_TRUE(s.SaveAs("E1M1.WAD", "Editing Things on E1M1"));
  EXPECT_TRUE(fs::exists(s.dir.File("E1M1.WAD")));
  ASSERT_TRUE(s.Quit()) << s.zant->seen;
  s.zant->Type("w\n");
  char wadsLine[80];
  std::snprintf(wadsLine, sizeof wadsLine, "%-20s  PWAD  (Patch wad file for episode 1 level 1)", "E1M1.WAD");
  EXPECT_TRUE(s.zant->WaitFor(wadsLine)) << s.zant->seen;
  EXPECT_EQ(s.QuitProgram(), 0) << s.zant->seen;

  // The saved file at the prompt of a new run: merged over E1M1, and its
  // THINGS one record longer.
  ZantRun run = RunZant({"-w", "freedoom1.wad", "-pw", "E1M1.WAD", "+reminder1"}, "l e1m1.wad\nq\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("Loading patch WAD file: E1M1.WAD...\n   [Updating level E1M1]\n"), std::string::npos)
      << run.output;
  char thingsLine[40];
  std::snprintf(thingsLine, sizeof thingsLine, "THINGS    %6ld  ", long(original.things.size() + 1) * 10);
  EXPECT_NE(run.output.find(thingsLine), std::string::npos) << run.output;

  // Read back: one vertex moved right along the drag, one thing added at the
  // pointer, nothing else changed.
  const LevelCopy saved = SavedLevel("E1M1.WAD", 1, 1);
  ASSERT_EQ(saved.vertexes.size(), original.vertexes.size());
  for (size_t n = 0; n < saved.vertexes.size(); n++) {
    if (int(n) == vertex) continue;
    EXPECT_EQ(saved.vertexes[n].x, original.vertexes[n].x) << n;
    EXPECT_EQ(saved.vertexes[n].y, original.vertexes[n].y) << n;
  }
  int moved = saved.vertexes[vertex].x - original.vertexes[vertex].x;
  EXPECT_GT(moved, 0);
  EXPECT_LE(moved, dragPixels * 8);
  EXPECT_EQ(moved % 8, 0) << "whole pixels at scale 1/8";
  EXPECT_EQ(saved.vertexes[vertex].y, original.vertexes[vertex].y);
  ASSERT_EQ(saved.things.size(), original.things.size() + 1);
  EXPECT_EQ(0, std::memcmp(saved.things.data(), original.things.data(), original.things.size() * sizeof(Thing)));
  EXPECT_EQ(saved.things.back().x, view.ToMapX(px));
  EXPECT_EQ(saved.things.back().y, view.ToMapY(py));
  EXPECT_TRUE(SameRecords(saved.linedefs, original.linedefs));
  EXPECT_TRUE(SameRecords(saved.sidedefs, original.sidedefs));
  EXPECT_TRUE(SameRecords(saved.sectors, original.sectors));

  // The derived entries are what the node builder, REJECT and BLOCKMAP make
  // for that geometry: the same edit saved in-process gives the same bytes.
  testing::internal::CaptureStdout();
  MountMainWad("freedoom1.wad");
  testing::internal::GetCapturedStdout();
  LoadLevel(1, 1);
  VertexTable[vertex] = saved.vertexes[vertex];
  MapChanged = 1;
  int16_t savedExpert = expert;
  expert = 1;
  static char referenceName[] = "REF.WAD";
  testing::internal::CaptureStdout();
  bool written = SaveLevel(referenceName);
  testing::internal::GetCapturedStdout();
  expert = savedExpert;
  ReleaseNodeBuilderOutput();
  ForgetLevel();
  CloseAllWads();
  ASSERT_TRUE(written);
  std::vector<EntryData> mine = LevelEntriesOf(s.dir.File("E1M1.WAD")), reference = LevelEntriesOf(s.dir.File("REF.WAD"));
  ASSERT_EQ(mine.size(), 11u);
  ASSERT_EQ(reference.size(), 11u);
  for (size_t i = 0; i < mine.size(); i++) {
    EXPECT_EQ(mine[i].name, reference[i].name);
    if (mine[i].name == "THINGS") continue;
    EXPECT_TRUE(mine[i].data == reference[i].data) << mine[i].name << " differs";
  }
}

// Saving a level of an open patch WAD into that same file: the old file is
// moved to ".BAK" and read from there while the new one is written.
TEST(EditorSession, SavingOverTheOpenPatchWadKeepsABackup) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  Session s;
  // A patch WAD holding E1M1 with one thing moved.
  testing::internal::CaptureStdout();
  MountMainWad("freedoom1.wad");
  LoadLevel(1, 1);
  ThingTable[0].x += 32;
  static char levelsName[] = "LEVELS.WAD";
  bool written = SaveLevel(levelsName);
  ForgetLevel();
  CloseAllWads();
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(written);
  const std::vector<uint8_t> before = ReadWholeFile(s.dir.File("LEVELS.WAD"));

  ASSERT_TRUE(s.Start({"-w", "freedoom1.wad", "-pw", "levels.wad", "-v", "0", "+reminder1"}, "E 1 1"));
  ASSERT_TRUE(s.InfoBar("Editing Things on E1M1", false)) << s.zant->seen;
  ASSERT_TRUE(s.SaveAs("LEVELS.WAD", "Editing Things on E1M1"));
  EXPECT_TRUE(ReadWholeFile(s.dir.File("LEVELS.BAK")) == before) << "the backup is the old file";
  ASSERT_TRUE(s.Quit()) << s.zant->seen;
  // The backup was only needed while the new file was written.
  s.zant->Type("w\n");
  char wadsLine[80];
  std::snprintf(wadsLine, sizeof wadsLine, "%-20s  PWAD  (Patch wad file for episode 1 level 1)", "LEVELS.WAD");
  EXPECT_TRUE(s.zant->WaitFor(wadsLine)) << s.zant->seen;
  EXPECT_EQ(s.QuitProgram(), 0) << s.zant->seen;
  EXPECT_EQ(s.zant->seen.find("LEVELS.BAK  "), std::string::npos) << s.zant->seen;

  // The new file holds the same level as the old one.
  std::vector<EntryData> mine = LevelEntriesOf(s.dir.File("LEVELS.WAD"));
  std::vector<EntryData> old = LevelEntriesOf(s.dir.File("LEVELS.BAK"));
  ASSERT_EQ(mine.size(), old.size());
  for (size_t i = 0; i < mine.size(); i++) {
    EXPECT_EQ(mine[i].name, old[i].name);
    EXPECT_TRUE(mine[i].data == old[i].data) << mine[i].name << " differs";
  }
}

// C 1 3: an empty level centred on (0, 0), which saves as a complete E1M3.
TEST(EditorSession, CreateStartsAnEmptyLevelThatSaves) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  Session s;   // bounds -4000..4000: the view starts at (0, 0)
  ASSERT_TRUE(s.Start({"-w", "freedoom1.wad", "-v", "0", "+reminder1"}, "c 1 3"));
  ASSERT_TRUE(s.InfoBar("Editing Things on E1M3", false)) << s.zant->seen;
  // Nothing is drawn between the menu bar and the info bar.
  EXPECT_TRUE(AreaIs(s.last, 0, 40, 639, 380, 0));
  ASSERT_TRUE(s.PointTo(319, 239));   // the centre is (0, 0)
  ASSERT_TRUE(s.PointTo(359, 199));
  Picture before = s.last;
  s.Xdo("key Insert");
  ASSERT_TRUE(s.WaitUntil("the new thing",
                          [&](const Picture& p) { return AreaDiffers(p, before, 349, 189, 369, 209); }));
  ASSERT_TRUE(s.SaveAs("E1M3.WAD", "Editing Things on E1M3"));
  ASSERT_TRUE(s.Quit()) << s.zant->seen;
  EXPECT_EQ(s.QuitProgram(), 0) << s.zant->seen;

  std::vector<EntryData> entries = LevelEntriesOf(s.dir.File("E1M3.WAD"));
  const char* names[] = {"E1M3", "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                         "SSECTORS", "NODES", "SECTORS", "REJECT", "BLOCKMAP"};
  ASSERT_EQ(entries.size(), 11u);
  for (size_t i = 0; i < 11; i++) EXPECT_EQ(entries[i].name, names[i]);
  const LevelCopy saved = SavedLevel("E1M3.WAD", 1, 3);
  ASSERT_EQ(saved.things.size(), 1u);
  EXPECT_EQ(saved.things[0].x, 320);
  EXPECT_EQ(saved.things[0].y, 320);
  EXPECT_EQ(saved.linedefs.size() + saved.vertexes.size() + saved.sectors.size(), 0u);
}

}  // namespace

// The number of the object a menu title names ("Edit Sector #12"), read from
// the picture: the longest number whose glyphs all show; -1 when none.
int NumberInTitle(const Picture& p, int x, int y, const std::string& prefix, int count) {
  int found = -1;
  size_t longest = 0;
  for (int n = 0; n < count; n++) {
    std::string title = prefix + std::to_string(n);
    if (title.size() >= longest && TextAt(p, x, y, title, 14)) {
      found = n;
      longest = title.size();
    }
  }
  return found;
}

// The object dialogs in the editor: J to linedef 0 and Enter, its first
// sidedef's normal texture from the texture chooser; J to sector 0 and
// Enter, its floor flat from the flat chooser; F2. The saved level holds the
// two new names and nothing else changed.
TEST(EditorSession, TexturesChosenInTheObjectDialogsAreSaved) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  Session s;
  testing::internal::CaptureStdout();
  MountMainWad("freedoom1.wad");
  testing::internal::GetCapturedStdout();
  LoadLevel(1, 1);
  const LevelCopy original = CopyLevel();
  ForgetLevel();
  CloseAllWads();

  ASSERT_TRUE(s.Start({"-w", "freedoom1.wad", "-v", "0", "+reminder1"}, "e 1 1"));
  ASSERT_TRUE(s.InfoBar("Editing Things on E1M1", false)) << s.zant->seen;

  // The jump box, centred, names the kind and its last number.
  auto jumpTo = [&](const char* kind, size_t count) {
    const std::string prompt = std::string("Enter a ") + kind + " number between 0 and " + std::to_string(count - 1) + ":";
    const int bx = (639 - (8 * int(prompt.size()) + 25)) / 2 + 10, by = (479 - 55) / 2 + 8;
    s.Xdo("key j");
    ASSERT_TRUE(s.WaitUntil("the jump box", [&](const Picture& p) { return TextAt(p, bx, by, prompt, 15); }));
    s.Xdo("type 0");
    s.Xdo("key Return");
    ASSERT_TRUE(s.WaitUntil("the jump box gone", [&](const Picture& p) { return !TextAt(p, bx, by, prompt, 15); }));
  };

  s.Xdo("key l");
  ASSERT_TRUE(s.InfoBar("Editing LineDefs & SideDefs on E1M1", false));
  jumpTo("LineDef", original.linedefs.size());
  s.Xdo("key Return");
  ASSERT_TRUE(s.WaitUntil("the linedef menu", [](const Picture& p) { return TextAt(p, 10, 38, "Choose the object to edit:", 14); }));
  s.Xdo("key 2");
  ASSERT_TRUE(s.WaitUntil("the sidedef menu", [](const Picture& p) { return TextAt(p, 52, 92, "Edit SideDef #", 14); }));
  const int sidedef = NumberInTitle(s.last, 52, 92, "Edit SideDef #", int(original.sidedefs.size()));
  ASSERT_GE(sidedef, 0);
  s.Xdo("key 1");
  // The chooser opens in the 256-colour mode: the menu's picture goes.
  ASSERT_TRUE(s.WaitUntil("the texture chooser", [](const Picture& p) { return !TextAt(p, 52, 92, "Edit SideDef #", 14); }));
  s.Xdo("type bigdoor2");
  s.Xdo("key Return");
  ASSERT_TRUE(s.InfoBar("Editing LineDefs & SideDefs on E1M1 *"));

  s.Xdo("key s");
  ASSERT_TRUE(s.InfoBar("Editing Sectors on E1M1 *"));
  jumpTo("Sector", original.sectors.size());
  s.Xdo("key Return");
  ASSERT_TRUE(s.WaitUntil("the sector menu", [](const Picture& p) { return TextAt(p, 10, 38, "Edit Sector #", 14); }));
  const int sector = NumberInTitle(s.last, 10, 38, "Edit Sector #", int(original.sectors.size()));
  ASSERT_GE(sector, 0);
  s.Xdo("key 3");
  ASSERT_TRUE(s.WaitUntil("the flat chooser", [](const Picture& p) { return !TextAt(p, 10, 38, "Edit Sector #", 14); }));
  s.Xdo("type floor0_7");
  s.Xdo("key Return");
  ASSERT_TRUE(s.WaitUntil("the map again", [](const Picture& p) {
    return !TextAt(p, 10, 38, "Edit Sector #", 14) && Session::InfoBarShows(p, "Editing Sectors on E1M1 *", true);
  }));

  ASSERT_TRUE(s.SaveAs("E1M1.WAD", "Editing Sectors on E1M1"));
  ASSERT_TRUE(s.Quit()) << s.zant->seen;
  EXPECT_EQ(s.QuitProgram(), 0) << s.zant->seen;

  LevelCopy want = original;
  std::memcpy(want.sidedefs[size_t(sidedef)].normal, "BIGDOOR2", 8);
  std::memcpy(want.sectors[size_t(sector)].floort, "FLOOR0_7", 8);
  const LevelCopy saved = SavedLevel("E1M1.WAD", 1, 1);
  EXPECT_TRUE(SameRecords(saved.sidedefs, want.sidedefs));
  EXPECT_TRUE(SameRecords(saved.sectors, want.sectors));
  EXPECT_TRUE(SameRecords(saved.linedefs, original.linedefs));
  EXPECT_TRUE(SameRecords(saved.things, original.things));
  EXPECT_TRUE(SameRecords(saved.vertexes, original.vertexes));
}

// The terminal closes under an editing session with unsaved changes
// (SIGHUP), or the session is told to end (SIGTERM, which the window
// library must leave to the program): the program ends through its fatal
// exit, and the level, new thing included, is in a recovery file that
// loads like any patch WAD.
TEST(EditorSession, ClosingTheTerminalLeavesTheLevelInARecoveryFile) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  for (int signal : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(signal);
    Session s;
    testing::internal::CaptureStdout();
    MountMainWad("freedoom1.wad");
    testing::internal::GetCapturedStdout();
    LoadLevel(1, 1);
    const size_t things = static_cast<size_t>(ThingCount);
    ForgetLevel();
    CloseAllWads();

    ASSERT_TRUE(s.Start({"-w", "freedoom1.wad", "-v", "0", "+reminder1"}, "e 1 1"));
    ASSERT_TRUE(s.InfoBar("Editing Things on E1M1", false)) << s.zant->seen;
    s.Xdo("mousemove --window " + s.id + " 641 401");
    s.Xdo("key Insert");
    ASSERT_TRUE(s.InfoBar("Editing Things on E1M1 *"));
    kill(s.zant->pid, signal);
    EXPECT_EQ(s.zant->Wait(), 5);
    EXPECT_NE(s.zant->seen.find(signal == SIGHUP ? "stopped by SIGHUP" : "stopped by SIGTERM"), std::string::npos)
        << s.zant->seen;
    EXPECT_NE(s.zant->seen.find("were saved to \"E1M1.R00\"."), std::string::npos) << s.zant->seen;
    ASSERT_TRUE(fs::exists(s.dir.File("E1M1.R00"))) << s.zant->seen;
    LevelCopy recovered = SavedLevel("E1M1.R00", 1, 1);
    EXPECT_EQ(recovered.things.size(), things + 1);
    for (const auto& f : fs::directory_iterator(s.dir.path))
      EXPECT_NE(f.path().filename().string().rfind("{ZANT}", 0), 0u) << f.path();
  }
}
