// The command-line node builder (the program zantbsp).
#pragma once

// The whole program; returns its exit status: 0 when every level was
// written (or checked valid), 1 when some level could not be rebuilt or
// failed its check, 2 for bad arguments or an unreadable input.
int ZantBspMain(int argc, char** argv);
