// The helper threads of the node builder and the allocator its arrays use.
// Kept apart from the geometry: nothing here knows what a seg is, only that
// work is queued, taken, done or taken back, and which memory the thread
// doing it may touch.
#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <thread>

#include "level/nodes.h"
#include "level/nodes_pool.h"
#include "platform/cpu.h"
#include "platform/signals.h"
#include "wad/memory.h"

// One thread per processor the process may use (a run pinned to two cores
// gets two), at most four: past that the shared bound gains little.
static int DefaultThreadCount() { return std::min(PlatformCpuCount(), 4); }
int NodeBuilderThreads = DefaultThreadCount();
bool NodeBuilderThreadsRefused = false;

namespace nodebuild {

constinit thread_local bool InHelperThread = false;
constinit thread_local bool SystemMemory = false;

namespace {
constinit thread_local int HelperIndex = -1;
}  // namespace

int HelperNumber() { return HelperIndex; }

namespace {

// Every block says where it came from (SystemMemory), so that it goes back
// there whichever thread releases it.
struct alignas(16) BlockTag {
  uint64_t fromSystem;
};
std::atomic<int> HelperAllocatorCalls{0};

// The helper threads: a fixed set, started when the builder first has work
// for them and kept, idle, for the rest of the run, so that the hundreds
// of pieces of work of one WAD cost no thread starts. A piece of work is
// queued by the thread that will need its result; an idle helper takes the
// oldest (the largest: work is queued top down), and the thread that
// queued it takes back what nobody took and does it itself. A thread
// waiting for its work to be done by another meanwhile does queued work
// of its own choosing, so no processor idles while there is work.
//
// The pool is never destroyed: helpers may still be waiting in it while
// the program ends.
struct HelperPool {
  std::mutex lock;
  std::condition_variable workQueued; // helpers: there is work
  std::condition_variable finished;   // waiters: some work is done
  PoolWork* queue[64];                // oldest first
  int queued = 0;
  int started = 0;                    // helper threads running (at most 63)
  int allowed = 0;                    // of those, the ones that may take work (NodeBuilderThreads - 1)
  uint64_t waitingHelpers = 0;        // helper k waiting for work: bit k
  int waiters = 0;                    // threads waiting for their own work to be done
  // Threads that would take queued work now, less the work already queued:
  // kept up to date under the lock, read without it at every node.
  std::atomic<int> idle{0};

  void Recount() {
    const uint64_t mask = allowed >= 64 ? ~uint64_t{0} : (uint64_t{1} << allowed) - 1;
    idle.store(std::popcount(waitingHelpers & mask) + waiters - queued, std::memory_order_relaxed);
  }
};

HelperPool& Pool() {
  static HelperPool* pool = new HelperPool;
  return *pool;
}

// Runs one piece of work taken from the queue; the lock is held on entry
// and on return.
void RunTaken(HelperPool& pool, std::unique_lock<std::mutex>& held, PoolWork* work) {
  work->state = PoolWork::Running;
  held.unlock();
  work->run(work);
  held.lock();
  work->state = PoolWork::Done;
  pool.finished.notify_all();
}

// Takes the work at `at` out of the queue.
PoolWork* Unqueue(HelperPool& pool, PoolWork** at) {
  PoolWork* work = *at;
  std::copy(at + 1, pool.queue + pool.queued, at);
  pool.queued--;
  pool.Recount();
  return work;
}

PoolWork* TakeOldest(HelperPool& pool) { return Unqueue(pool, pool.queue); }

void HelperMain(int index) {
  HelperIndex = index;
  HelperPool& pool = Pool();
  std::unique_lock<std::mutex> held(pool.lock);
  for (;;) {
    pool.waitingHelpers |= uint64_t{1} << index;
    pool.Recount();
    pool.workQueued.wait(held, [&] { return index < pool.allowed && pool.queued > 0; });
    pool.waitingHelpers &= ~(uint64_t{1} << index);
    pool.Recount();
    RunTaken(pool, held, TakeOldest(pool));
  }
}

}  // namespace

// Makes as many helpers available as NodeBuilderThreads asks for, starting
// those that are missing; a helper the system will not start (a process or
// address-space limit, no memory for its stack) is done without.
void ReadyHelpers() {
  HelperPool& pool = Pool();
  const int wanted = NodeBuilderThreadsRefused ? 0 : std::clamp(NodeBuilderThreads - 1, 0, 63);
  std::unique_lock<std::mutex> held(pool.lock);
  // Started with the stop signals held, which they keep: the signals are
  // the main thread's, whose reads they must interrupt.
  StopSignalsHeld signalsHeld;
  while (pool.started < wanted) {
    try {
      std::thread(HelperMain, pool.started).detach();
    } catch (...) {
      break;
    }
    pool.started++;
  }
  const int allowed = std::min(wanted, pool.started);
  if (allowed != pool.allowed) {
    pool.allowed = allowed;
    pool.Recount();
    pool.workQueued.notify_all();
  }
}

// Threads that would take queued work now, less the work already queued.
int IdleHelpers() { return Pool().idle.load(std::memory_order_relaxed); }

// Queues the work; false when there is no room (it is then the caller's).
bool Offer(PoolWork* work) {
  HelperPool& pool = Pool();
  std::lock_guard<std::mutex> held(pool.lock);
  if (pool.queued == static_cast<int>(std::size(pool.queue))) return false;
  work->state = PoolWork::Queued;
  pool.queue[pool.queued++] = work;
  pool.Recount();
  pool.workQueued.notify_all();
  pool.finished.notify_all();   // a waiter may take it too
  return true;
}

// Takes back work nobody has taken (false), or waits until it is done
// (true), doing queued work meanwhile when `help` (not for short waits,
// nor while unwinding, where work that fails could not be reported).
bool TakeBackOrWait(PoolWork* work, bool help) {
  HelperPool& pool = Pool();
  std::unique_lock<std::mutex> held(pool.lock);
  if (work->state == PoolWork::Queued) {
    Unqueue(pool, std::find(pool.queue, pool.queue + pool.queued, work));
    work->state = PoolWork::Unqueued;
    return false;
  }
  while (work->state != PoolWork::Done) {
    if (help && pool.queued > 0) {
      RunTaken(pool, held, TakeOldest(pool));
      continue;
    }
    if (help) {
      pool.waiters++;
      pool.Recount();
    }
    pool.finished.wait(held);
    if (help) {
      pool.waiters--;
      pool.Recount();
    }
  }
  return true;
}

}  // namespace nodebuild

using namespace nodebuild;

void* NodeBuilderAllocate(size_t bytes) {
  if (InHelperThread) {
    // Only the main thread may swap the level out or end the program.
    HelperAllocatorCalls++;
    throw HelperCannotAllocate{};
  }
  if (SystemMemory) {
    void* block = bytes <= SIZE_MAX - sizeof(BlockTag) ? std::malloc(sizeof(BlockTag) + bytes) : nullptr;
    if (!block) throw HelperCannotAllocate{};
    static_cast<BlockTag*>(block)->fromSystem = 1;
    return static_cast<BlockTag*>(block) + 1;
  }
  auto* tag = static_cast<BlockTag*>(FarAlloc(sizeof(BlockTag) + bytes));
  tag->fromSystem = 0;
  return tag + 1;
}

void NodeBuilderFree(void* block) {
  if (InHelperThread) HelperAllocatorCalls++;
  if (!block) return;
  BlockTag* tag = static_cast<BlockTag*>(block) - 1;
  if (tag->fromSystem)
    std::free(tag);
  else
    FarFree(tag);
}

int NodeBuilderHelperAllocatorCalls() { return HelperAllocatorCalls.load(); }
