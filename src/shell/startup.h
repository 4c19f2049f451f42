// The whole program: start-up, the command prompt, shutdown.
#pragma once

// Returns the exit status.
int ZantMain(int argc, char** argv);
