// The prompt at a real (pseudo-)terminal: a listing's "any key" must come
// through as soon as the key is pressed, without a line feed after it.
#include <gtest/gtest.h>

#include <string>

#include "support/terminal.h"
#include "support/testenv.h"

namespace {

TEST(PromptTerminal, PagingTakesSingleKeys) {
  ScratchDir dir;
  TerminalProgram term("", {"-w", FreedoomWad, "+reminder1"});
  ASSERT_GT(term.pid, 0);
  const std::string prompt = "[? for help]> ";
  const std::string more = "[Q to abort, any other key to continue]";
  ASSERT_TRUE(term.WaitFor(prompt)) << term.seen;
  term.Type("m\n");
  ASSERT_TRUE(term.WaitFor(more)) << term.seen;
  term.Type("x");   // no line feed: only raw mode delivers it
  ASSERT_TRUE(term.WaitFor(more, 2)) << term.seen;
  term.Type("q");
  ASSERT_TRUE(term.WaitFor(prompt, 2)) << term.seen;
  term.Type("q\n");
  EXPECT_TRUE(term.WaitFor("Goodbye...")) << term.seen;
  EXPECT_EQ(term.Wait(), 0) << term.seen;
}

}  // namespace
