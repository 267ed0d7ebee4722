#include "printer/spooler_thread.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#ifndef _WIN32
#include <pthread.h>
#include <time.h>
#endif

#include "printer/spooler.h"

namespace tagprint {

namespace {

// Set while the last request got no answer within its time limit.
std::atomic<bool> spoolerSilent{false};
// Threads whose request outlived its limit and that have not finished yet.
std::atomic<int> callsLeftRunning{0};

}  // namespace

int SpoolerWaitMs() {
  return spoolerSilent ? 1000 : kSpoolerTimeLimitSeconds * 1000;
}

void NoteSpoolerSilent(bool silent) {
  spoolerSilent = silent;
}

bool RunOnSpoolerThread(std::function<void()> work, bool limited) {
  struct State {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false;
    bool hasClock = false;
#ifndef _WIN32
    clockid_t clock{};  // the other thread's processor time
#endif
    std::exception_ptr error;
  };
  auto state = std::make_shared<State>();
  std::thread thread;
  try {
    thread = std::thread([state, work = std::move(work)] {
#ifndef _WIN32
    {
      std::lock_guard lock(state->mutex);
      state->hasClock = pthread_getcpuclockid(pthread_self(), &state->clock) == 0;
    }
#endif
    std::exception_ptr error;
    try {
      work();
    } catch (...) {
      error = std::current_exception();
    }
    std::lock_guard lock(state->mutex);
    if (state->abandoned) {
      --callsLeftRunning;
      return;  // what it worked on goes with this thread
    }
    state->error = error;
    state->done = true;
    state->finished.notify_all();
  });
  } catch (const std::system_error& e) {
    // Where memory is short (a limit on the address space), a thread's stack cannot be had,
    // and the system says only "Resource temporarily unavailable".
    throw std::runtime_error(std::string("Not enough memory for this sheet: no thread could be "
                                         "started to ask the print spooler (") +
                             e.what() + ").");
  }
  thread.detach();

  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const auto limit = std::chrono::milliseconds(SpoolerWaitMs());
  // How long the other thread has waited so far. Read with the lock held and before it is
  // done, so the thread, and with it its clock, still exists.
  const auto waited = [&] {
    auto elapsed = Clock::now() - start;
#ifndef _WIN32
    timespec busy{};
    if (state->hasClock && clock_gettime(state->clock, &busy) == 0)
      elapsed -= std::chrono::seconds(busy.tv_sec) + std::chrono::nanoseconds(busy.tv_nsec);
#endif
    return elapsed;
  };
  // Only the window's thread paints; clicks wait until the answer is in.
  const bool paint = QCoreApplication::instance() != nullptr &&
                     QThread::currentThread() == QCoreApplication::instance()->thread();
  std::unique_lock lock(state->mutex);
  while (!state->done) {
    if (limited && waited() >= limit) {
      state->abandoned = true;
      ++callsLeftRunning;
      NoteSpoolerSilent(true);
      return false;
    }
    state->finished.wait_for(lock, std::chrono::milliseconds(50));
    if (!state->done && paint) {
      lock.unlock();
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      lock.lock();
    }
  }
  if (state->error) std::rethrow_exception(state->error);
  return true;
}

bool SpoolerCallsLeftRunning() {
  return callsLeftRunning > 0;
}

void EndProcess(int code) {
  std::fflush(nullptr);
  std::_Exit(code);
}

int LeaveProcess(int code) {
  // A call into Qt's printer support still waiting on a frozen spooler must not see the
  // application torn down under it.
  if (SpoolerCallsLeftRunning()) EndProcess(code);
  return code;
}

}  // namespace tagprint
