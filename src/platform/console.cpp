// The text screen's input side: whole lines for the prompt, single keys for
// paging and "press any key" waits.
#include "platform/console.h"

#include "platform/signals.h"

#include <cerrno>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

// getchar, except that a read cut short by a stop signal is not the end of
// the input: the signal is acted on (which normally ends the program) and
// the read goes on.
static int ReadChar() {
  while (true) {
    PollStopSignal();
    errno = 0;
    int c = getchar();
    if (c != EOF || !ferror(stdin) || errno != EINTR) return c;
    clearerr(stdin);
  }
}

bool ConsoleReadLine(char* buf, size_t size) {
  // Whatever the program printed (a prompt without a line feed) must be on
  // the screen before we wait for the user.
  fflush(stdout);
  if (size == 0) return false;
  size_t len = 0;
  int c = 0;
  bool gotAny = false;
  while ((c = ReadChar()) != EOF) {
    gotAny = true;
    if (c == '\n') break;
    // A longer line keeps its beginning; the rest of it is read and dropped
    // so that it does not turn into the next line.
    if (len + 1 < size) buf[len++] = static_cast<char>(c);
  }
  buf[len] = '\0';
  // A last line without a line feed still counts as a line.
  return gotAny;
}

int ConsoleGetKey() {
  fflush(stdout);
  PollStopSignal();
  if (!isatty(STDIN_FILENO)) {
    int c = ReadChar();
    return c == EOF ? -1 : c;
  }
  // On a terminal a key counts as soon as it is pressed, as on the original
  // keyboard: no line editing, no echo, for the length of one read.
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) {
    int c = ReadChar();
    return c == EOF ? -1 : c;
  }
  termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  // Through stdio, so that bytes already buffered by line input (typed
  // ahead) come first and nothing is read past them twice.
  // A stop signal is acted on only once the terminal is back as it was.
  int c;
  while (true) {
    errno = 0;
    c = getchar();
    if (c != EOF || !ferror(stdin) || errno != EINTR) break;
    clearerr(stdin);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    PollStopSignal();
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return c == EOF ? -1 : c;
}
