// Runs the built program as a user at a terminal would, but through pipes:
// the given text is its keyboard, and everything it prints is returned.
#pragma once
#include <string>
#include <vector>

struct ZantRun {
  int status = -1;      // the exit status, or -1 when it did not exit normally
  std::string output;   // standard output
};

// Runs ZANT_BINARY_DIR/zant with the arguments in the current directory.
ZantRun RunZant(const std::vector<std::string>& args, const std::string& input);

// The start-up lines the program prints before its first prompt when it is
// given `-w <FreedoomWad> +reminder1` and no configuration file exists.
std::string FreedoomStartup(const std::string& extraLines = "");
// The prompt as it appears between two commands read from a pipe.
inline const char* const PromptText = "\n[? for help]> \n";
inline const char* const ClosingLines = "\"Thank you for coming to VAZAD.\"\nGoodbye...\n";
