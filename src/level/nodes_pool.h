// The builder's helper threads and its memory: a fixed pool of threads that
// take queued pieces of work (the scoring of a long list, the building of a
// subtree), and the thread-locals that say which memory a thread may take.
// Shared by the scoring (nodes_choose.cpp) and the subtree work
// (nodes_subtrees.cpp); the pool itself is in nodes_pool.cpp.
#pragma once
#include <atomic>

namespace nodebuild {

// A piece of work for the helper threads (see HelperPool in nodes_pool.cpp).
struct PoolWork {
  void (*run)(PoolWork*);   // on whatever thread takes it
  enum State { Unqueued, Queued, Running, Done } state = Unqueued;   // under the pool's lock
};

// Threads that help the builder: a thread that cannot allocate (see
// NodeBuilderAllocate) or fails in any other way gives up and says so, and
// the work is done again on the thread that asked for it.
extern constinit thread_local bool InHelperThread;
// A thread building a subtree (and the main thread while it prepares one)
// takes memory from the system directly, not from the guarded allocator,
// which belongs to the main thread; when the system refuses, the subtree is
// given up and built again on the main thread.
extern constinit thread_local bool SystemMemory;

// Gives a thread-local a value for as long as it lives: work taken from the
// pool runs on whatever thread takes it, which gets its own back afterwards.
template <typename T> struct ThreadValueScope {
  T& variable;
  T was;
  ThreadValueScope(T& v, T value) : variable(v), was(v) { variable = value; }
  ~ThreadValueScope() { variable = was; }
  ThreadValueScope(const ThreadValueScope&) = delete;
  ThreadValueScope& operator=(const ThreadValueScope&) = delete;
};
struct HelperCannotAllocate {};

// Makes as many helpers available as NodeBuilderThreads asks for.
void ReadyHelpers();
// Which of the helpers this thread is, from 0 (at most 62); -1 on any other
// thread.
int HelperNumber();
// Threads that would take queued work now, less the work already queued.
int IdleHelpers();
// Queues the work; false when there is no room (it is then the caller's).
bool Offer(PoolWork* work);
// Takes back work nobody has taken (false), or waits until it is done
// (true), doing queued work meanwhile when `help`.
bool TakeBackOrWait(PoolWork* work, bool help);

}  // namespace nodebuild
