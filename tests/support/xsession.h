// A private X server (Xvfb) for end-to-end tests of the window, and a
// program run on it whose standard output is collected.
#pragma once
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// Starts Xvfb on a display number it picks itself (-displayfd), with one
// screen of the given size; stops it when destroyed.
struct XSession {
  pid_t pid = -1;
  std::string display;  // ":N", empty when the server did not start
  XSession(int width, int height);
  ~XSession();
  bool Started() const { return !display.empty(); }
  // Runs a shell command line with DISPLAY set to this server; returns its
  // standard output, or "" on failure (*status gets the exit status).
  std::string Run(const std::string& command, int* status = nullptr) const;
};

bool XvfbInstalled();

// A program started with DISPLAY set, standard input from /dev/null and its
// standard output and error going to a file.
struct XProgram {
  pid_t pid = -1;
  std::string outputFile;
  XProgram(const XSession& x, const std::vector<std::string>& argv, const std::string& outputFile);
  ~XProgram();  // kills the program if it still runs
  std::string Output() const;
  // Waits until the output holds text (true) or the program ended or
  // timeoutMs passed (false).
  bool WaitForOutput(const std::string& text, int timeoutMs = 30000) const;
  // The same for any test of the whole output so far.
  bool WaitForOutput(const std::function<bool(const std::string&)>& found, int timeoutMs) const;
  // Waits for the program to end; its exit status, or -1 on timeout.
  int Wait(int timeoutMs = 30000);
};

// The output of a program that announces its pictures (tests/support/
// waitsnaps.h), read in order: each wait looks only at what came after what
// the last one found, so a line printed again later is not taken for an
// earlier one.
struct WaitSnaps {
  const XProgram& program;
  std::string base;   // the screenshot path less ".png"
  size_t read = 0;    // output taken so far
  WaitSnaps(const XProgram& p, const std::string& screenshotPath);
  // Waits for the text and reads past it.
  bool Expect(const std::string& text, int timeoutMs = 60000);
  // Waits for the next "idle N" line, the program waiting on picture N with
  // nothing more to draw, reads past it and returns N (-1 when none came).
  int NextIdle(int timeoutMs = 60000);
  std::string File(int n) const { return base + "-" + std::to_string(n) + ".png"; }
};
