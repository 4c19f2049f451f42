// Running another program and waiting for it, as the editor does to let the
// user play the level being edited.
#pragma once
#include <string>
#include <vector>

// Runs the program argv[0] (looked up on PATH when it has no '/') with
// exactly these arguments, no shell in between, and waits for it to end.
// Returns its exit status (128 + the signal when a signal ended it), or -1
// with the reason in *why when it could not be started.
int RunProgramAndWait(const std::vector<std::string>& argv, std::string* why);
