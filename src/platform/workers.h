// Work spread over child processes: the command-line node builder builds
// the levels of a WAD side by side this way. Each child is a copy of the
// program as it was when the workers were started, with all its settings,
// so a job done there gives exactly what it would give here; only its
// result, as bytes, comes back.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

struct Workers;

// Starts up to `count` children (at least 2 make sense) for the jobs
// numbered 0 to jobs - 1 (at most 4096: their numbers are all written into
// a pipe before any child starts), handed out in `order` (each once) to
// whichever child is free. A child first runs `start` (say, to open its
// own files: those it inherits share their positions with this process),
// then `job` for every job it takes, and ends without running any of the
// program's exit handlers. Null when not even one child could be started.
Workers* StartWorkers(int count, int jobs, const std::vector<int>& order, const std::function<void()>& start,
                      const std::function<std::vector<uint8_t>(int)>& job);
// Waits for the result of job `number`, collecting the others meanwhile.
// False when it will never come: the child that took it ended first.
bool WorkerResult(Workers* workers, int number, std::vector<uint8_t>* result);
// Ends the children (those still working are stopped) and waits for them.
void EndWorkers(Workers* workers);
