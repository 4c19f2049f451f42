// The text screen: standard output, line input and single keys.
#pragma once
#include <cstddef>

// Reads one line (without its line feed) into buf, NUL-terminated; at most
// size - 1 characters are kept and the rest of a longer line is discarded.
// Returns false at the end of input.
bool ConsoleReadLine(char* buf, size_t size);
// Waits for one key: raw mode when standard input is a terminal, one byte
// otherwise. Returns the character, or -1 at the end of input.
int ConsoleGetKey();
