#include "toolkit/dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screen.h"
#include "support/testenv.h"

namespace {

class Dialogs : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Enter(0);   // 640x480 in 16 colours
  }
  void WithMouse() {
    DetectMouse();
    ASSERT_EQ(MousePresent, 1);
  }
};

std::vector<std::string> Numbered(int n) {
  std::vector<std::string> texts;
  for (int i = 0; i < n; i++) texts.push_back("Item " + std::to_string(i + 1));
  return texts;
}

int RunNumbered(const std::vector<std::string>& texts, const char* title = nullptr,
                int x = 100, int y = 50) {
  std::vector<const char*> items;
  for (const auto& t : texts) items.push_back(t.c_str());
  return PopupMenu(x, y, title, static_cast<int>(items.size()), nullptr, items.data(), nullptr);
}

// Four items with hot keys F, 2, X, Q; the last one greyed.
int RunHotKeyMenu(int x = 100, int y = 50) {
  const char* texts[] = {"First", "Second", "Xtra", "Quit 2"};
  const char hotKeys[] = {'F', '2', 'X', '2'};
  const int hot[] = {1, 1, 1, -1};
  return PopupMenu(x, y, nullptr, 4, hotKeys, texts, hot);
}

}  // namespace

// ---- Menus ----

TEST_F(Dialogs, NumberedMenuKeys) {
  struct Case { int items; std::vector<int> keys; int result; int beeps = 0; };
  const Case cases[] = {
      {12, {'A'}, 10},
      {12, {'a'}, 10},
      {12, {'c'}, 12},
      {12, {'D', keys::Esc}, 0, 1},         // no item 13: beeps, stays open
      {12, {'9'}, 9},
      {3, {'4', '0', '3'}, 3, 2},           // 0 and numbers beyond the items beep
      {3, {'A', keys::Enter}, 1, 1},
      {12, {keys::Enter}, 1},
      {12, {keys::Down, keys::Down, keys::Enter}, 3},
      {12, {keys::Up, keys::Enter}, 12},    // from the first to the last
      {12, {keys::End, keys::Down, keys::Enter}, 1},
      {12, {keys::PgDn, keys::PgDn, keys::Enter}, 11},
      {12, {keys::PgDn, keys::PgDn, keys::PgDn, keys::Enter}, 12},
      {3, {keys::PgDn, keys::Enter}, 3},
      {12, {keys::End, keys::PgUp, keys::PgUp, keys::PgUp, keys::Enter}, 1},
      {12, {keys::End, keys::Home, keys::Enter}, 1},
      {12, {keys::Down, keys::Esc}, 0},
      {12, {'x', keys::Down, keys::Enter}, 2, 1},
  };
  for (const Case& c : cases) {
    HeadlessClearInput();
    for (int k : c.keys) HeadlessPushKey(k);
    EXPECT_EQ(RunNumbered(Numbered(c.items)), c.result) << "case with " << c.keys.size() << " keys";
    EXPECT_EQ(HeadlessPendingKeys(), 0);
    EXPECT_EQ(Beeps(), c.beeps) << "case with " << c.keys.size() << " keys";
  }
}

TEST_F(Dialogs, NumberedMenuLayout) {
  PushKeys({keys::Down, keys::Enter});
  auto texts = Numbered(12);
  texts[0] = "A rather long item";
  EXPECT_EQ(RunNumbered(texts, "Pick one of these"), 2);
  // W = 18 characters, E = 53; with a title H = 12 * 10 + 28.
  int x2 = 100 + 18 * 8 + 53, y2 = 50 + 148;
  EXPECT_EQ(Pixel(100, 60), 15);
  EXPECT_EQ(Pixel(x2, 60), 8);
  EXPECT_EQ(Pixel(150, y2), 8);
  EXPECT_EQ(Pixel(x2 + 1, 60), 0);
  EXPECT_EQ(Pixel(150, y2 + 1), 0);
  EXPECT_TRUE(TextShown(110, 58, "Pick one of these", 14));
  // Items from y + 16 + 8, labels in white, texts black but the highlighted one.
  EXPECT_TRUE(TextShown(110, 74, "1", 15));
  EXPECT_TRUE(TextShown(126, 74, "- A rather long item", 0));
  EXPECT_TRUE(TextShown(126, 84, "- Item 2", 15));
  EXPECT_TRUE(TextShown(110, 74 + 80, "9", 15));
  EXPECT_TRUE(TextShown(110, 74 + 90, "A", 15));
  EXPECT_TRUE(TextShown(110, 74 + 110, "C", 15));
  EXPECT_TRUE(TextShown(126, 74 + 110, "- Item 12", 0));
}

TEST_F(Dialogs, MenuCentresAndMovesLeftToFit) {
  auto texts = Numbered(3);   // W = 6, E = 53, no title: H = 42
  PushKeys({keys::Esc});
  RunNumbered(texts, nullptr, -1, -1);
  int x = (639 - 6 * 8 - 53) / 2, y = (479 - 42) / 2;
  EXPECT_EQ(Pixel(x, y + 5), 15);
  EXPECT_EQ(Pixel(x - 1, y + 5), 0);
  EXPECT_EQ(Pixel(x + 48 + 53, y + 5), 8);
  EXPECT_EQ(Pixel(x + 5, y), 15);
  EXPECT_EQ(Pixel(x + 5, y - 1), 0);

  WipeScreen();
  PushKeys({keys::Esc});
  RunNumbered(texts, nullptr, ScreenMaxX, 19);
  EXPECT_EQ(Pixel(ScreenMaxX, 30), 8);   // flush with the right edge
  EXPECT_EQ(Pixel(ScreenMaxX - 48 - 53, 30), 15);
}

TEST_F(Dialogs, HotKeyMenuKeys) {
  struct Case { std::vector<int> keys; int result; int beeps = 0; };
  const Case cases[] = {
      {{'2'}, 2},                           // the item number wins over the hot key "2"
      {{'x'}, 3},
      {{'F'}, 1},
      {{'4'}, 4},
      {{keys::Down, 'k', keys::Enter}, 2, 1},  // no such hot key: beeps, the highlight stays
      {{'k', keys::Esc}, 0, 1},
      {{keys::Up, keys::Enter}, 4},         // greyed items can still be chosen
  };
  for (const Case& c : cases) {
    HeadlessClearInput();
    for (int k : c.keys) HeadlessPushKey(k);
    EXPECT_EQ(RunHotKeyMenu(), c.result) << "first key " << c.keys[0];
    EXPECT_EQ(HeadlessPendingKeys(), 0);
    EXPECT_EQ(Beeps(), c.beeps) << "first key " << c.keys[0];
  }
}

TEST_F(Dialogs, HotKeyMenuLayout) {
  PushKeys({keys::Enter});
  EXPECT_EQ(RunHotKeyMenu(), 1);
  // W = 6, E = 19, H = 4 * 10 + 12; items at y + index * 10 + 8.
  EXPECT_EQ(Pixel(100 + 48 + 19, 60), 8);
  EXPECT_EQ(Pixel(120, 50 + 52), 8);
  EXPECT_EQ(Pixel(120, 50 + 53), 0);
  EXPECT_TRUE(TextShown(110, 58, "F", 15));        // the first item is highlighted
  EXPECT_TRUE(TextShown(110, 58, "First", 15));
  EXPECT_TRUE(TextShown(118, 68, "econd", 0));
  EXPECT_TRUE(TextShown(110, 68, "S", 15));        // hot letter in white
  EXPECT_TRUE(TextShown(110, 88, "Quit 2", 8));    // greyed
}

TEST_F(Dialogs, PullDownReturnsCodes) {
  struct Case { int key; int code; };
  const Case cases[] = {{'s', 0x3C00}, {'q', 0x51}, {'l', -1}, {keys::Enter, 0x3C00}, {keys::Esc, 0}};
  for (const Case& c : cases) {
    HeadlessClearInput();
    HeadlessPushKey(c.key);
    const MenuItem items[] = {
        {"Save         F2", 0x3C00, 'S', 1}, {"Quit         Q", 0x51, 'Q', 1}, {"Later", -1, 'L', -1}};
    int code = PullDownMenu(18, 19, items, 3);
    EXPECT_EQ(code, c.code) << c.key;
  }
}

TEST_F(Dialogs, PullDownRejectsZeroArguments) {
  testing::internal::CaptureStdout();
  int status = CatchExit([] {
    const MenuItem items[] = {{"Save", 0x3C00, 'S', 1}, {"Broken", 0x51, 0, 1}};
    PullDownMenu(18, 19, items, 2);
  });
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 5);
  EXPECT_NE(out.find("BUG: PullDownMenu() called with invalid arguments"), std::string::npos);
  // A table longer than the menu can hold is refused, not cut short.
  testing::internal::CaptureStdout();
  status = CatchExit([] {
    std::vector<MenuItem> items(31, MenuItem{"Item", 1, 'I', 1});
    PullDownMenu(18, 19, items.data(), 31);
  });
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 5);
  EXPECT_NE(out.find("BUG: PullDownMenu() called with invalid arguments"), std::string::npos);
}

TEST_F(Dialogs, PullDownHelpEndsAtTheRightEdge) {
  PushKeys({keys::Esc});
  const MenuItem items[] = {{"About...", 0x1000, 'A', 1}, {"Keys     F1", 0x3B00, 'K', 1}};
  PullDownMenu(ScreenMaxX, 19, items, 2);
  // W = 11 characters, E = 19.
  EXPECT_EQ(Pixel(ScreenMaxX, 25), 8);
  EXPECT_EQ(Pixel(ScreenMaxX - 11 * 8 - 19, 25), 15);
  EXPECT_EQ(Pixel(ScreenMaxX - 11 * 8 - 20, 25), 0);
}

TEST_F(Dialogs, PopupMenuListCollectsItsTexts) {
  PushKeys({'3'});
  EXPECT_EQ(PopupMenuList(-1, -1, "Choose", "one", "two", "three", "four", nullptr), 3);
  PushKeys({keys::End, keys::Enter});
  EXPECT_EQ(PopupMenuList(-1, -1, nullptr, "one", "two", nullptr), 2);
}

TEST_F(Dialogs, MenuWithTheMouse) {
  WithMouse();
  // A menu at (100, 50) with a title: item i spans y = 50 + 24 + i * 10 ...
  struct Case { std::vector<std::vector<int>> states; int result; };
  const Case cases[] = {
      {{{150, 95, 1}, {150, 95, 0}}, 3},                      // press and release on item 3
      {{{150, 103, 1}, {150, 103, 0}}, 3},                    // its last pixel row
      {{{150, 104, 1}, {150, 104, 0}}, 4},
      {{{150, 66, 1}, {150, 66, 0}}, 1},                      // truncated towards zero
      {{{150, 64, 1}, {150, 64, 0}}, 0},
      {{{150, 75, 1}, {150, 105, 1}, {150, 105, 0}}, 4},      // drag down, release
      {{{150, 95, 1}, {150, 30, 1}, {150, 30, 0}}, 0},        // released above the items
      {{{150, 95, 1}, {150, 140, 1}, {150, 140, 0}}, 0},      // and below them
      {{{150, 95, 1}, {400, 140, 1}, {400, 140, 0}}, 3},      // beside the menu: unchanged
      {{{150, 95, 0}, {150, 95, 2}}, 0},                      // right button
      {{{150, 95, 1}, {150, 95, 3}}, 0},                      // right with left
  };
  for (const Case& c : cases) {
    HeadlessClearInput();
    for (const auto& s : c.states) HeadlessPushMouse(s[0], s[1], s[2]);
    EXPECT_EQ(RunNumbered(Numbered(5), "Mouse menu"), c.result) << "first state y " << c.states[0][1];
  }
  EXPECT_EQ(CursorY, 95);   // the menu keeps the pointer position up to date
}

// Beyond the press, drag and release: the item under a moving pointer is
// highlighted, and the wheel moves the highlight as Up and Down do
// (without going round). A pointer that has not moved changes nothing.
TEST_F(Dialogs, MenuItemUnderThePointerAndTheWheel) {
  WithMouse();
  struct Case { std::vector<std::vector<int>> states; int highlighted; };
  const Case cases[] = {
      {{{150, 95, 0}}, 1},                                  // the pointer that was there: item 1 stays
      {{{150, 60, 0}, {150, 95, 0}}, 3},                    // moved onto item 3
      {{{150, 60, 0}, {150, 95, 0}, {150, 40, 0}}, 3},      // and off the items: still 3
      {{{150, 60, 0}, {150, 95, 0}, {150, 95, 0, 1}}, 4},   // the wheel towards the user: down
      {{{150, 60, 0}, {150, 95, 0, -5}}, 1},                // away: up, to the first at most
      {{{150, 60, 0, 9}}, 5},                               // to the last at most
  };
  for (const Case& c : cases) {
    HeadlessClearInput();
    for (const auto& s : c.states) HeadlessPushMouse(s[0], s[1], s[2], s.size() > 3 ? s[3] : 0);
    // A click beside the menu leaves it with the highlighted item.
    HeadlessPushMouse(400, c.states.back()[1], 1);
    HeadlessPushMouse(400, c.states.back()[1], 0);
    EXPECT_EQ(RunNumbered(Numbered(5), "Mouse menu"), c.highlighted) << "case ending at y " << c.states.back()[1];
    for (int item = 1; item <= 5; item++) {
      const std::string text = "- Item " + std::to_string(item);
      EXPECT_TRUE(TextShown(126, 50 + 16 + (item - 1) * 10 + 8, text, item == c.highlighted ? 15 : 0))
          << "case ending at y " << c.states.back()[1] << ", item " << item;
    }
  }
}

TEST_F(Dialogs, KeyWaitingWhenTheMouseEndsTheMenuIsReadInTheSameCycle) {
  WithMouse();
  struct Case { std::vector<int> state; int key; int result; };
  const Case cases[] = {
      {{150, 95, 2}, '3', 3},           // right click with "3" typed ahead
      {{150, 95, 2}, keys::Enter, 0},   // Enter keeps the mouse's "no choice"
      {{150, 95, 0}, '5', 5},           // a key with no button at all
  };
  for (const Case& c : cases) {
    HeadlessClearInput();
    HeadlessPushMouse(c.state[0], c.state[1], c.state[2]);
    HeadlessPushKey(c.key);
    EXPECT_EQ(RunNumbered(Numbered(5), "Mouse menu"), c.result) << c.key;
    EXPECT_EQ(HeadlessPendingKeys(), 0) << c.key;
  }
}

// ---- Number entry ----

TEST_F(Dialogs, NumberFieldKeys) {
  struct Case { int16_t start; int min, max; std::vector<int> keys; int16_t value; int endKey; int beeps = 0; };
  const Case cases[] = {
      {0, -100, 100, {'1', '2', '-', keys::Enter}, -12, keys::Enter},
      {0, -100, 100, {'1', '2', '-', keys::Backspace, keys::Enter}, -1, keys::Enter},
      {0, -100, 100, {'1', '2', '-', keys::Backspace, keys::Backspace, keys::Enter}, 0, keys::Enter},
      {0, -100, 100, {'1', '2', '-', keys::Backspace, keys::Backspace, keys::Backspace, '5', keys::Enter},
       5, keys::Enter},
      {55, 0, 100, {keys::Enter}, 55, keys::Enter},
      {55, 0, 100, {'7', keys::Enter}, 7, keys::Enter},      // the first digit replaces
      {55, 0, 100, {keys::Backspace, keys::Enter}, 5, keys::Enter},
      {-55, -100, 100, {'-', '3', keys::Enter}, -3, keys::Enter},
      {0, -32768, 32767, {'3', '2', '7', '6', '0', keys::Enter}, 3276, keys::Enter, 1},   // a digit past the limit beeps
      {0, -32768, 32767, {'3', '2', '7', '4', '9', keys::Enter}, 32749, keys::Enter},
      {0, -32768, 32767, {'-', '3', '2', '7', '4', '9', '9', keys::Enter}, -32749, keys::Enter, 1},
      {0, 0, 10, {'5', '0', keys::Enter, keys::Backspace, keys::Enter}, 5, keys::Enter, 1},   // Enter on 50 beeps
      {7, 0, 10, {'x', '+', keys::Enter}, 0, keys::Enter, 2},   // "x" only clears the old value
      {7, 0, 10, {keys::Esc}, -32767, keys::Esc},
      {7, 0, 10, {'9', keys::Up}, 9, keys::Up},
      {7, 0, 10, {'9', keys::Down}, 9, keys::Down},
      {7, 0, 10, {keys::Left}, 7, keys::Left},
      {7, 0, 10, {keys::Right}, 7, keys::Right},
      {7, 0, 10, {'5', '0', keys::Tab}, 50, keys::Tab},        // leaving by Tab needs no valid value
      {7, 0, 10, {keys::ShiftTab}, 7, keys::ShiftTab},
  };
  for (const Case& c : cases) {
    HeadlessClearInput();
    for (int k : c.keys) HeadlessPushKey(k);
    int16_t value = c.start;
    int key = NumberField(20, 20, &value, c.min, c.max);
    EXPECT_EQ(value, c.value) << "start " << c.start << ", " << c.keys.size() << " keys";
    EXPECT_EQ(key, c.endKey) << "start " << c.start << ", " << c.keys.size() << " keys";
    EXPECT_EQ(HeadlessPendingKeys(), 0);
    EXPECT_EQ(Beeps(), c.beeps) << "start " << c.start << ", " << c.keys.size() << " keys";
  }
}

TEST_F(Dialogs, NumberFieldShowsSignAndValidity) {
  PushKeys({'1', '2', '-', keys::Backspace, keys::Backspace, keys::Esc});
  int16_t value = 0;
  NumberField(20, 20, &value, -100, 100);
  // The last state shown before Esc: "-0", valid, in white.
  EXPECT_TRUE(TextShown(23, 23, "-0", 15));
  EXPECT_EQ(Pixel(20, 25), 8);    // sunken frame
  EXPECT_EQ(Pixel(81, 25), 15);
  EXPECT_EQ(Pixel(50, 33), 15);

  WipeScreen();
  PushKeys({'5', '0', keys::Esc});
  value = 0;
  NumberField(20, 20, &value, 0, 10);
  EXPECT_TRUE(TextShown(23, 23, "50", 7));   // out of range: grey
}

TEST_F(Dialogs, AskNumber) {
  struct Case { int initial; std::vector<int> keys; int result; };
  const Case cases[] = {
      {5, {keys::Enter}, 5},
      {5, {keys::Esc}, -32767},
      {5, {'7', keys::Up, '8', keys::Enter}, 8},   // arrows beep and the entry starts over
      {5, {'9', '9', keys::Enter, keys::Backspace, keys::Enter}, 9},
  };
  for (const Case& c : cases) {
    HeadlessClearInput();
    for (int k : c.keys) HeadlessPushKey(k);
    EXPECT_EQ(AskNumber(-1, -1, 0, 20, c.initial), c.result);
  }
  const std::string prompt = "Enter a decimal number between 0 and 20:";
  int x = (639 - 25 - int(prompt.size()) * 8) / 2, y = (479 - 55) / 2;
  EXPECT_TRUE(TextShown(x + 10, y + 8, prompt, 15));
  EXPECT_EQ(Pixel(x + int(prompt.size()) * 8 + 25, y + 20), 8);
  EXPECT_EQ(Pixel(x + 10, y + 35), 8);   // the field's sunken frame
}

// ---- Name chooser ----

namespace {

struct NameList {
  std::vector<std::string> storage;
  std::vector<char*> names;
  explicit NameList(std::vector<std::string> s) : storage(std::move(s)) {
    for (auto& n : storage) names.push_back(n.data());
  }
  int count() const { return static_cast<int>(names.size()); }
};

std::string Choose(NameList& list, const std::string& start, std::initializer_list<int> keyCodes,
                   int rows = 5, const char* title = "Choose a level") {
  HeadlessClearInput();
  PushKeys(keyCodes);
  char name[16] = {};
  std::snprintf(name, sizeof name, "%s", start.c_str());
  ChooseFromList(100, 100, title, list.count(), list.names.data(), rows, name, 0, 0, nullptr);
  return name;
}

}  // namespace

TEST_F(Dialogs, ChooserTypeAheadAndCompletion) {
  NameList levels({"E1M1", "E1M2", "E2M1"});
  EXPECT_EQ(Choose(levels, "E1M2", {keys::Enter}), "E1M2");
  EXPECT_EQ(Choose(levels, "E1M2", {'e', keys::Tab, keys::Down, keys::Enter}), "E1M2");
  EXPECT_EQ(Choose(levels, "E1M2", {'e', keys::Tab, keys::Enter}), "E1M1");
  EXPECT_EQ(Choose(levels, "E1M2", {keys::Esc}), "");
  EXPECT_EQ(Choose(levels, "E1M2", {'e', '2', keys::Enter, keys::Tab, keys::Enter}), "E2M1");
  EXPECT_EQ(Choose(levels, "E1M2", {keys::Backspace, '1', keys::Enter}), "E1M1");
  EXPECT_EQ(Choose(levels, "E1M2", {'e', '1', 'm', '1', 'x', keys::Enter}), "E1M1");   // 4 at most
  EXPECT_EQ(Choose(levels, "E1M2", {keys::Up, keys::Up, keys::Enter}), "E1M1");
  EXPECT_EQ(Choose(levels, "E1M2", {keys::Down, keys::Down, keys::Enter}), "E2M1");
  EXPECT_EQ(Choose(levels, "E1M2", {keys::End, keys::Home, keys::Enter}), "E1M1");
  EXPECT_EQ(Choose(levels, "ZZZ", {keys::Tab, keys::Enter}), "E2M1");
}

// The names the chooser's preview was asked for, in order.
std::vector<std::string> Previewed;
int RecordName(int, int, int, int, const char* name) {
  Previewed.push_back(name);
  return 0;
}

// The mouse in a chooser at (100, 100) whose list rows start at y = 130,
// x = 210: a click takes the name of its row (and the list then starts at
// that name), a second click on the same row at once ends the chooser with
// the name the first one took, the wheel moves through the names.
TEST_F(Dialogs, ChooserWithTheMouse) {
  WithMouse();
  NameList names({"N0", "N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8", "N9"});
  auto choose = [&](const std::string& start, const std::vector<std::vector<int>>& states) {
    HeadlessClearInput();
    Previewed.clear();
    for (const auto& s : states) HeadlessPushMouse(s[0], s[1], s[2], s.size() > 3 ? s[3] : 0);
    char name[16] = {};
    std::snprintf(name, sizeof name, "%s", start.c_str());
    ChooseFromList(100, 100, "Choose", names.count(), names.names.data(), 5, name, 40, 40, RecordName);
    return std::string(name);
  };
  const std::vector<int> row0 = {215, 135, 1}, row2 = {215, 155, 1}, row1 = {215, 145, 1}, up = {215, 155, 0};
  // A double click on the third row: N5, though the list starts at N5 by
  // the second click.
  EXPECT_EQ(choose("N3", {row2, up, row2, up}), "N5");
  EXPECT_EQ(Previewed, (std::vector<std::string>{"N3", "N5"}));
  // Clicks on two different rows take each name in turn, and end nothing;
  // with nothing more to come the chooser is left as Esc leaves it.
  EXPECT_EQ(choose("N3", {row2, up, row1, up}), "");
  EXPECT_EQ(Previewed, (std::vector<std::string>{"N3", "N5", "N6"}));
  // The wheel: two notches towards the user, one away; then a double click
  // on the first row.
  EXPECT_EQ(choose("N3", {{215, 135, 0, 2}, {215, 135, 0, -1}, row0, {215, 135, 0}, row0, {215, 135, 0}}), "N4");
  EXPECT_EQ(Previewed, (std::vector<std::string>{"N3", "N5", "N4", "N4"}));
  // Not beyond the ends; and clicks beside the list or below its rows take nothing.
  EXPECT_EQ(choose("N8", {{215, 135, 0, 5}, {300, 135, 1}, {300, 135, 0}, {215, 181, 1}}), "");
  EXPECT_EQ(Previewed, (std::vector<std::string>{"N8", "N9"}));
}

TEST_F(Dialogs, ChooserRowUnderThePointerIsHighlighted) {
  WithMouse();
  NameList names({"N0", "N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8", "N9"});
  HeadlessClearInput();
  HeadlessPushMouse(0, 0, 0);
  HeadlessPushMouse(215, 145, 0);   // over the second row
  char name[16] = "N3";
  ChooseFromList(100, 100, "Choose", names.count(), names.names.data(), 5, name, 0, 0, nullptr);
  EXPECT_TRUE(TextShown(210, 140, "N4", 15));
  for (int row : {0, 2, 3, 4}) EXPECT_TRUE(TextShown(210, 130 + row * 10, "N" + std::to_string(3 + row), 0)) << row;
}

TEST_F(Dialogs, ChooserPages) {
  NameList names({"N0", "N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8", "N9"});
  struct Case { std::vector<int> keys; const char* result; };
  const Case cases[] = {
      {{keys::PgDn}, "N3"},
      {{keys::PgDn, keys::PgDn, keys::PgDn}, "N9"},
      {{keys::PgDn, keys::PgDn, keys::PgDn, keys::PgDn}, "N9"},   // not below count - rows: beeps
      {{keys::End, keys::PgDn}, "N9"},
      {{keys::End, keys::PgUp}, "N6"},
      {{keys::End, keys::PgUp, keys::PgUp, keys::PgUp}, "N0"},   // 3 <= rows: the first name
      {{keys::Home, keys::Up}, "N0"},
  };
  for (const Case& c : cases) {
    HeadlessClearInput();
    for (int k : c.keys) HeadlessPushKey(k);
    HeadlessPushKey(keys::Enter);
    char name[8] = "N0";
    ChooseFromList(-1, -1, "Pages", names.count(), names.names.data(), 3, name, 0, 0, nullptr);
    EXPECT_STREQ(name, c.result);
  }
}

TEST_F(Dialogs, ChooserLayoutWithoutMatch) {
  NameList levels({"E1M1", "E1M2", "E2M1"});
  // Shown before Esc is read: the last name only and the text in grey.
  Choose(levels, "ZZZ", {keys::Esc}, 5, "Choose a level");
  int x = 100, y = 100, l = 4;
  EXPECT_TRUE(TextShown(x + 110, y + 30, "E2M1", 0));
  EXPECT_EQ(PixelsNot(x + 110, y + 40, x + 110 + l * 8, y + 80, 7), 0);
  EXPECT_TRUE(TextShown(x + 13, y + 31, "ZZZ", 7));
  EXPECT_TRUE(TextShown(x + 10, y + 8, "Choose a level", 15));
  // Width max(4, 14 - 12) * 8 + 110, height 85.
  EXPECT_EQ(Pixel(x + 142, y + 20), 8);
  EXPECT_EQ(Pixel(x + 143, y + 20), 0);
  EXPECT_EQ(Pixel(x + 50, y + 85), 8);
  EXPECT_EQ(Pixel(x + 10, y + 35), 8);    // the entry field
  EXPECT_EQ(Pixel(x + 101, y + 35), 15);

  Choose(levels, "E1M", {keys::Esc});
  EXPECT_TRUE(TextShown(x + 110, y + 30, "E1M1", 0));
  EXPECT_TRUE(TextShown(x + 110, y + 40, "E1M2", 0));
  EXPECT_TRUE(TextShown(x + 110, y + 50, "E2M1", 0));
  Choose(levels, "E2M1", {keys::Esc});
  EXPECT_TRUE(TextShown(x + 13, y + 31, "E2M1", 15));
}

namespace {
struct PreviewCall { int x0, y0, x1, y1; std::string name; };
std::vector<PreviewCall> PreviewCalls;
int RecordPreview(int x0, int y0, int x1, int y1, const char* name) {
  PreviewCalls.push_back({x0, y0, x1, y1, name});
  return 0;
}
}  // namespace

TEST_F(Dialogs, ChooserPreview) {
  NameList walls({"BRICK", "STONE"});
  PreviewCalls.clear();
  PushKeys({keys::Down, keys::Enter});
  char name[8] = "BRICK";
  ChooseFromList(20, 30, "Wall texture", 2, walls.names.data(), 5, name, 128, 100, RecordPreview);
  EXPECT_STREQ(name, "STONE");
  ASSERT_EQ(PreviewCalls.size(), 2u);
  // The preview starts right of the list: 5 * 8 + 110 + 3.
  int x0 = 20 + 153, y0 = 30 + 11;
  EXPECT_EQ(PreviewCalls[0].x0, x0);
  EXPECT_EQ(PreviewCalls[0].y0, y0);
  EXPECT_EQ(PreviewCalls[0].x1, x0 + 127);
  EXPECT_EQ(PreviewCalls[0].y1, y0 + 99);
  EXPECT_EQ(PreviewCalls[0].name, "BRICK");
  EXPECT_EQ(PreviewCalls[1].name, "STONE");
  // Box: width 150 + 128 + 10, height 100 + 20.
  EXPECT_EQ(Pixel(20 + 288, 60), 8);
  EXPECT_EQ(Pixel(60, 30 + 120), 8);

  // A preview that would pass the screen edge is cut there.
  PreviewCalls.clear();
  PushKeys({keys::Esc});
  ChooseFromList(400, 400, "Wall texture", 2, walls.names.data(), 5, name, 128, 100, RecordPreview);
  EXPECT_STREQ(name, "");
  ASSERT_EQ(PreviewCalls.size(), 1u);
  EXPECT_EQ(PreviewCalls[0].x0, 553);
  EXPECT_EQ(PreviewCalls[0].x1, ScreenMaxX);
  EXPECT_EQ(PreviewCalls[0].y1, ScreenMaxY);
  EXPECT_EQ(PreviewCalls[0].name, "STONE");
}

TEST_F(Dialogs, ChooseNameUsesFiveRows) {
  NameList names({"A1", "A2", "A3", "A4", "A5", "A6", "A7"});
  PushKeys({keys::PgDn, keys::Enter});
  char name[4] = "A1";
  ChooseName(-1, -1, "Pick", names.count(), names.names.data(), name);
  EXPECT_STREQ(name, "A6");
}

// ---- File names ----

TEST_F(Dialogs, FileNameRule) {
  struct Case { const char* typed; bool accepted; };
  const Case cases[] = {
      {"C:\\LEVELS\\MYLEVEL.WAD", true},  {"TOOLONGNAME.WAD", false}, {"A.WADX", false},
      {"MYLEVEL.WAD", true},              {"EIGHTCHR", true},         {"NINECHARS", false},
      {"LEVELS/MYLEVEL.WAD", true},       {"D:TWELVECHARS", false},   {"A.B.C", true},
      {"LONGNAME1\\A", false},
  };
  for (const Case& c : cases) {
    HeadlessClearInput();
    PushText(c.typed);
    PushKeys({keys::Enter, keys::Esc});   // Esc only reached when Enter was refused
    char buffer[41] = "OLD.WAD";
    AskFileName(-1, -1, "Name of the new file:", 40, buffer);
    EXPECT_STREQ(buffer, c.accepted ? c.typed : "") << c.typed;
  }
}

TEST_F(Dialogs, FileNameEditing) {
  struct Case { std::vector<int> keys; int maximum; const char* result; };
  const Case cases[] = {
      {{keys::Enter}, 12, "OLD.WAD"},
      {{'n', 'e', 'w', '.', 'w', 'a', 'd', keys::Enter}, 12, "NEW.WAD"},
      {{keys::Backspace, keys::Backspace, keys::Backspace, 'p', 'k', '3', keys::Enter}, 12, "OLD.PK3"},
      {{'a', 'b', 'c', 'd', 'e', 'f', keys::Enter}, 4, "ABCD"},
      {{keys::Tab, keys::Enter}, 12, "OLD.WAD"},   // Tab beeps
      {{keys::Esc}, 12, ""},
  };
  for (const Case& c : cases) {
    HeadlessClearInput();
    for (int k : c.keys) HeadlessPushKey(k);
    char buffer[16] = "OLD.WAD";
    AskFileName(50, 60, "File:", c.maximum, buffer);
    EXPECT_STREQ(buffer, c.result);
  }
}

TEST_F(Dialogs, FileNameLayout) {
  PushText("toolongname.wad");
  PushKeys({keys::Esc});
  char buffer[41] = "";
  AskFileName(-1, -1, "Save as:", 40, buffer);
  // V = 20, B = 20: the box is 20 * 8 + 26 wide, centred.
  int x = (639 - 26 - 160) / 2, y = (479 - 50) / 2;
  EXPECT_EQ(Pixel(x, y + 10), 15);
  EXPECT_EQ(Pixel(x + 186, y + 10), 8);
  EXPECT_EQ(Pixel(x + 10, y + 35), 8);
  EXPECT_EQ(Pixel(x + 175, y + 35), 15);
  EXPECT_TRUE(TextShown(x + 10, y + 8, "Save as:", 15));
  EXPECT_TRUE(TextShown(x + 13, y + 31, "TOOLONGNAME.WAD", 7));   // invalid: grey

  // Longer than the field: the last 19 characters behind a thick "<".
  WipeScreen();
  PushText("abcdefgh\\ijklmnop\\qrstuvwx.wad");
  PushKeys({keys::Esc});
  buffer[0] = '\0';
  AskFileName(-1, -1, "Save as:", 40, buffer);
  EXPECT_TRUE(TextShown(x + 13, y + 31, "<KLMNOP\\QRSTUVWX.WAD", 15));
  EXPECT_TRUE(TextShown(x + 11, y + 31, "<", 15));
}

// ---- Questions and notices ----

TEST_F(Dialogs, AskYesNoAnswers) {
  struct Case { int key; bool yes; };
  const Case cases[] = {{'y', true}, {'Y', true}, {'n', false}, {keys::Enter, false}, {keys::Esc, false}};
  for (const Case& c : cases) {
    HeadlessClearInput();
    PushKeys({c.key, 'y'});
    EXPECT_EQ(AskYesNo(-1, -1, "Really quit?", nullptr), c.yes) << c.key;
    EXPECT_EQ(HeadlessPendingKeys(), 1);   // exactly one key read
  }
}

TEST_F(Dialogs, AskYesNoBoxSize) {
  struct Case { std::string line1; const char* line2; int width; int height; };
  const Case cases[] = {
      {std::string(60, 'x'), nullptr, 60 * 8 + 22, 43},
      {"Short", nullptr, 46 * 8 + 22, 43},
      {"Short", "A second line that is longer than the prompt of the box", 55 * 8 + 22, 53},
  };
  for (const Case& c : cases) {
    WipeScreen();
    PushKeys({'n'});
    AskYesNo(-1, -1, c.line1.c_str(), c.line2);
    int x = (639 - c.width) / 2, y = (479 - c.height) / 2;
    EXPECT_EQ(Pixel(x, y + 5), 15) << c.width;
    EXPECT_EQ(Pixel(x - 1, y + 5), 0) << c.width;
    EXPECT_EQ(Pixel(x + c.width, y + 5), 8) << c.width;
    EXPECT_EQ(Pixel(x + c.width + 1, y + 5), 0) << c.width;
    EXPECT_EQ(Pixel(x + 5, y + c.height), 8) << c.width;
    EXPECT_TRUE(TextShown(x + 10, y + 8, c.line1, 15));
    int promptY = c.line2 ? y + 38 : y + 28;
    EXPECT_TRUE(TextShown(x + 10, promptY, "Press Y to confirm, or any other key to cancel", 14));
    if (c.line2) {
      EXPECT_TRUE(TextShown(x + 10, y + 18, c.line2, 15));
    }
  }
}

TEST_F(Dialogs, ShowNoticeWaitsForOneKey) {
  PushKeys({'q', 'r'});
  ShowNotice(40, 50, "Nothing to do.", nullptr);
  EXPECT_EQ(HeadlessPendingKeys(), 1);
  EXPECT_TRUE(TextShown(50, 58, "Nothing to do.", 15));
  EXPECT_TRUE(TextShown(50, 78, "Press any key to continue...", 14));
  EXPECT_EQ(Pixel(40 + 30 * 8 + 22, 60), 8);   // at least 30 characters wide
  EXPECT_EQ(Pixel(60, 50 + 43), 8);
}

TEST_F(Dialogs, MessageBoxDoesNotWait) {
  UseColour(4);
  ScreenBox(0, 0, 20, 20);
  PushKeys({'k'});
  ShowMessageBox(-1, -1, "Reading data for level %s...", "E1M1");
  EXPECT_EQ(HeadlessPendingKeys(), 1);
  EXPECT_EQ(Pixel(10, 10), 0);   // the screen was wiped
  const std::string text = "Reading data for level E1M1...";
  int l = static_cast<int>(text.size());
  int x = (639 - 40 - l * 8) / 2, y = (479 - 40) / 2;
  EXPECT_EQ(Pixel(x, y + 5), 15);
  EXPECT_EQ(Pixel(x + l * 8 + 40, y + 5), 8);
  EXPECT_EQ(Pixel(x + 5, y + 40), 8);
  EXPECT_TRUE(TextShown(x + 20, y + 17, text, 0));
}

// A box wider than the screen centres to a negative x; its texts are still
// drawn there, not at the previous text's position.
TEST_F(Dialogs, WideBoxesDrawTheirTextsAtTheirOwnNegativeX) {
  const std::string message(90, 'M');
  ScreenText(300, 300, "previous");
  ShowMessageBox(-1, -1, "%s", message.c_str());
  // x = (639 - 40 - 720) / 2 = -60; the text starts at -40, character 5 at 0.
  int y = (479 - 40) / 2;
  EXPECT_TRUE(TextShown(0, y + 17, message.substr(5, 79), 0));

  const std::string line(82, 'L');
  WipeScreen();
  ScreenText(300, 300, "previous");
  PushKeys({'n'});
  AskYesNo(-1, -1, line.c_str(), "second");
  // W = 82: x = (639 - 656 - 22) / 2 = -19; the texts start at -9.
  int boxY = (479 - 53) / 2;
  EXPECT_TRUE(TextShown(7, boxY + 8, line.substr(2, 79), 15));
  EXPECT_TRUE(TextShown(7, boxY + 38, std::string("Press Y to confirm, or any other key to cancel").substr(2), 14));
}

TEST_F(Dialogs, NotYetNotice) {
  PushKeys({'z', 'z'});
  ShowNotYetNotice();
  EXPECT_EQ(HeadlessPendingKeys(), 1);
  EXPECT_EQ(Pixel(140, 230), 15);
  EXPECT_EQ(Pixel(500, 230), 8);
  EXPECT_TRUE(TextShown(150, 230, "This function is not implemented... Yet!", 4));
  EXPECT_TRUE(TextShown(150, 245, "Press any key to return to the editor...", 14));
}
