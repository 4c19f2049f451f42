// The two-value dialogs, answered with queued keys on the headless screen.
#include "dialogs/numberpair.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "level/level.h"
#include "support/level_arrays.h"
#include "support/screen.h"
#include "wad/memory.h"

namespace {

// Each test runs in the graphics mode set by Enter(0), because the checks read text and pixels
// back from the screen.
class NumberPairTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Enter(0);
  }
  // Drops the vertex table a test may have made, so the next one starts without a level. It also
  // runs after tests that made none.
  void TearDown() override {
    ForgetLevel();
    ScreenTest::TearDown();
  }
  static int Colour(int c) { return PaletteIndexOf(c); }
};

// The keys must be queued before the dialog is called, since the call returns only once it is
// confirmed or cancelled.
void Push(const std::vector<int>& codes) {
  for (int c : codes) HeadlessPushKey(c);
}
std::vector<int> Typed(const std::string& text) { return std::vector<int>(text.begin(), text.end()); }
// The left operand is taken by value, so appending changes a copy and the sequences can be
// chained.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Only the count matters here: 300 vertexes make 299 the highest number the dialog accepts.
void MakeVertexes(int count) {
  ForgetLevel();
  FillTable(&VertexTable, &VertexCount, std::vector<Vertex>(count));
}

}  // namespace

TEST_F(NumberPairTest, KeysMoveBetweenTheValuesAndEnterNeedsBothInRange) {
  // (Enter alone would name the fixture's mode switch.)
  constexpr int Enter = keys::Enter, Tab = keys::Tab, Esc = keys::Esc, Left = keys::Left, Right = keys::Right,
                Up = keys::Up, Down = keys::Down, ShiftTab = keys::ShiftTab;
  struct Case { const char* what; std::vector<int> keys; bool confirmed; int v1, v2; };
  // The first typed digit replaces the old value, so '7' turns 256 into 7. Right, Left and
  // Shift+Tab end on the second value, where 9 replaces 128 and one Enter confirms. Escape sets
  // the value being edited to -32767 and leaves the other as it was.
  const Case cases[] = {
      {"typed, Tab between", Typed("100") + std::vector<int>{Tab} + Typed("50") + std::vector<int>{Enter}, true, 100, 50},
      {"Enter goes on to the second", Typed("100") + std::vector<int>{Enter} + Typed("50") + std::vector<int>{Enter},
       true, 100, 50},
      {"both kept", {Enter, Enter}, true, 256, 128},
      {"Right, Left, Shift+Tab switch", {Right, Left, ShiftTab, '9', Enter}, true, 256, 9},
      {"Up and Down only beep", {Up, Down, '7', Enter, Enter}, true, 7, 128},
      // 3000 is out of range: the field refuses Enter, Tab leaves it, and
      // Enter on the second value is refused until the first is mended.
      {"first out of range", Typed("3000") + std::vector<int>{Enter, Tab, Enter, Left} + Typed("20") +
                                 std::vector<int>{Enter, Enter}, true, 20, 128},
      {"Escape at once", {Esc}, false, -32767, 128},
      {"Escape on the second", {Enter, Esc}, false, 256, -32767},
  };
  for (const Case& c : cases) {
    HeadlessClearInput();
    Push(c.keys);
    int16_t v1 = 256, v2 = 128;
    EXPECT_EQ(AskNumberPair(-1, -1, "Width", "Height", 2000, 2000, &v1, &v2), c.confirmed) << c.what;
    EXPECT_EQ(v1, c.v1) << c.what;
    EXPECT_EQ(v2, c.v2) << c.what;
    // A key left over would mean that the dialog closed earlier than the case intends.
    EXPECT_EQ(HeadlessPendingKeys(), 0) << c.what;
  }
}

TEST_F(NumberPairTest, NumberPairLayout) {
  HeadlessPushKey(keys::Esc);
  int16_t v1 = 8, v2 = 128;
  AskNumberPair(-1, -1, "Number of sides", "Radius", 32, 2000, &v1, &v2);
  const std::string title = "Give the Number of sides and Radius for the object:";
  // Eight pixels a character plus 25: the 51 characters of the title give 433.
  const int w = 8 * int(title.size()) + 25;
  // The position -1, -1 asks for a centred box, here 75 pixels high.
  const int x = (ScreenMaxX - w) / 2, y = (ScreenMaxY - 75) / 2;
  // The box stays on the screen after Escape, so it can be checked once the call has returned.
  EXPECT_TRUE(TextShown(x + 10, y + 8, title, Colour(15)));
  EXPECT_TRUE(TextShown(x + 10, y + 26, "Number of sides", Colour(0)));
  EXPECT_TRUE(TextShown(x + 180, y + 26, "Radius", Colour(0)));
  EXPECT_TRUE(TextShown(x + 10, y + 58, "(0-32)", Colour(0)));
  EXPECT_TRUE(TextShown(x + 180, y + 58, "(0-2000)", Colour(0)));
  // The second value waits in its raised box, in black while in range.
  EXPECT_TRUE(TextShown(x + 184, y + 41, "128", Colour(0)));
  EXPECT_EQ(Pixel(x + w, y + 40), Colour(8));   // the raised box's right edge
}

TEST_F(NumberPairTest, VertexPairRefusesAVertexBeyondTheLevel) {
  MakeVertexes(300);
  const std::string prompt = "Enter two numbers between 0 and 299:";
  const int w = 8 * int(prompt.size()) + 25;
  const int x = (ScreenMaxX - w) / 2, y = (ScreenMaxY - 75) / 2;

  // Vertex 500 is shown in dark grey while the first value is typed.
  HeadlessPushKey(keys::Esc);
  int16_t from = 0, to = 500;
  EXPECT_FALSE(AskVertexPair(-1, -1, "New LineDef", &from, &to));
  EXPECT_TRUE(TextShown(x + 10, y + 8, "New LineDef", Colour(15)));
  EXPECT_TRUE(TextShown(x + 10, y + 18, prompt, Colour(15)));
  EXPECT_TRUE(TextShown(x + 10, y + 36, "From this Vertex", Colour(0)));
  EXPECT_TRUE(TextShown(x + 180, y + 36, "To this Vertex", Colour(0)));
  EXPECT_TRUE(TextShown(x + 184, y + 51, "500", Colour(8)));

  // Enter on the second value cannot confirm 500; Escape then gives false.
  HeadlessClearInput();
  // The first Enter accepts 0 and moves on, the second is refused. Had it confirmed 500, Escape
  // would still be queued.
  Push({keys::Enter, keys::Enter, keys::Esc});
  from = 0, to = 500;
  EXPECT_FALSE(AskVertexPair(-1, -1, "New LineDef", &from, &to));
  EXPECT_EQ(HeadlessPendingKeys(), 0);

  HeadlessClearInput();
  // Enter keeps 12, then the typed 299 replaces 500 and is the highest number allowed.
  Push(std::vector<int>{keys::Enter} + Typed("299") + std::vector<int>{keys::Enter});
  from = 12, to = 500;
  EXPECT_TRUE(AskVertexPair(-1, -1, "New LineDef", &from, &to));
  EXPECT_EQ(from, 12);
  EXPECT_EQ(to, 299);
}
