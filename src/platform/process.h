// Running another program and waiting for it, as the editor does to let the
// user play the level being edited.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

// Runs the program argv[0] (looked up on PATH when it has no '/') with
// exactly these arguments, no shell in between, and waits for it to end.
// Its standard output and error go to the open file `output` (appended),
// or nowhere when it is null, and its standard input is empty: it must not
// write into the terminal of the prompt nor read from it. Returns its exit
// status (128 + the signal when a signal ended it), or -1 with the reason
// in *why when it could not be started.
int RunProgramAndWait(const std::vector<std::string>& argv, std::string* why, FILE* output);
