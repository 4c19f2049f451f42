// The About box. Everything in it is read when it opens, so it always tells
// the state of this run (a patch WAD read at the prompt, a save that mounted
// the new file).
#include "dialogs/about.h"

#include <cstdio>
#include <cstring>

#include "games/games.h"
#include "toolkit/dialogs.h"
#include "toolkit/graphics.h"
#include "toolkit/mouse.h"
#include "level/level.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "services/shell.h"
#include "wad/wadfile.h"

namespace {

constexpr int BoxColumns = 72;   // characters of text across the box
constexpr int LineHeight = 10;

#ifndef ZANT_MANUAL_DIR
#define ZANT_MANUAL_DIR "/usr/local/share/doc/zant"
#endif

std::string Fitted(std::string text) {
  if (static_cast<int>(text.size()) <= BoxColumns) return text;
  // A long path keeps its end, which names the file.
  return "..." + text.substr(text.size() - (BoxColumns - 3));
}

}  // namespace

std::string ManualLocation() {
  const std::string installed = std::string(ZANT_MANUAL_DIR) + "/ZANT.TXT";
  if (FileExists(installed.c_str())) return installed;
  if (FileExists("ZANT.TXT")) return FullPathOf("ZANT.TXT");
  return "ZANT.TXT";
}

std::vector<std::string> AboutLines(const char* levelName) {
  std::vector<std::string> lines;
  char text[160];
  std::snprintf(text, sizeof text, "ZANT: Zantwork, ver %s", ZantVersion);
  lines.push_back(text);
  lines.push_back("A level editor and WAD-file utility");
  lines.push_back("");
  std::snprintf(text, sizeof text, "Game: %s", GameTitle(CurrentGameId()));
  lines.push_back(text);
  // Nothing chose the game when the program was given no main WAD to tell
  // it by: Heretic is then the default.
  const char* reason = GameReason();
  std::snprintf(text, sizeof text, "  (%s)", reason && *reason ? reason : "Heretic is the default");
  lines.push_back(text);
  lines.push_back("");
  const WadFile* main = WadFileList;
  lines.push_back("Main WAD:");
  lines.push_back("  " + (main ? FullPathOf(main->fileName) : std::string("(none)")));
  lines.push_back("Patch WADs:");
  int patches = 0;
  for (const WadFile* w = main ? main->next : nullptr; w; w = w->next, patches++)
    lines.push_back("  " + FullPathOf(w->fileName));
  if (patches == 0) lines.push_back("  (none)");
  lines.push_back("");
  std::snprintf(text, sizeof text, "Level %s: %d things, %d linedefs, %d sidedefs,", levelName, ThingCount,
                LineDefCount, SideDefCount);
  lines.push_back(text);
  std::snprintf(text, sizeof text, "  %d vertexes, %d sectors", VertexCount, SectorCount);
  lines.push_back(text);
  lines.push_back("");
  lines.push_back("The manual:");
  lines.push_back("  " + ManualLocation());
  for (std::string& l : lines) l = Fitted(l);
  return lines;
}

void ShowAboutBox(const char* levelName) {
  std::vector<std::string> lines = AboutLines(levelName);
  // A long list of patch WADs is cut where the screen ends.
  const int most = (ScreenMaxY - 60) / LineHeight;
  if (static_cast<int>(lines.size()) > most) lines.resize(most);
  const int w = BoxColumns * 8 + 20;
  const int h = static_cast<int>(lines.size()) * LineHeight + 40;
  const int x = (ScreenMaxX - w) / 2, y = (ScreenMaxY - h) / 2;
  MouseHide();
  DrawRaisedBox(x, y, x + w, y + h);
  int ty = y + 10;
  for (size_t i = 0; i < lines.size(); i++, ty += LineHeight) {
    UseColour(i == 0 ? 15 : 0);
    ScreenTextAt(x + 10, ty, "%s", lines[i].c_str());
  }
  UseColour(14);
  ScreenTextAt(x + 10, ty + 10, "Press any key to return to the editor...");
  bioskey(KEYBOARD_READ);
  MouseShow();
}
