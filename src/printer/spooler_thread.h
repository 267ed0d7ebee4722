// The spooler's time limit, in one place: the threads that requests to the spooler run on, how
// long the next request may wait, and how the process ends while a request that outlived its
// limit is still waiting on a thread of its own.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace tagprint {

// How long the next request may wait, in milliseconds: the time limit, or one second once a
// request has gone unanswered and none has been answered since, so that a spooler that froze
// during a sheet costs one wait of the full limit, not one for every request after it.
int SpoolerWaitMs();
// Records whether the last request got no answer in time (true) or was answered (false).
void NoteSpoolerSilent(bool silent);

// Runs `work` on a thread of its own while this one keeps a window painted (clicks wait until
// the answer is in). With `limited` this thread waits no longer than SpoolerWaitMs(): past it
// the spooler is noted silent, the other thread is left to finish on its own with what it works
// on, and false is returned. An exception thrown by `work` is thrown here.
//
// The limit is on the spooler's answers, not on the work done with them: the time the other
// thread spends computing (Qt reading a queue's PPD of thousands of papers takes seconds) is
// not counted, only the time it spends waiting.
bool RunOnSpoolerThread(std::function<void()> work, bool limited);

// `work()` run as RunOnSpoolerThread runs it; empty when its time ran out. What `work` holds
// (a printer object moved into it) goes with its thread when that thread is left behind.
template <class Work>
std::optional<std::invoke_result_t<Work&>> OnSpoolerThread(Work work, bool limited) {
  using Result = std::invoke_result_t<Work&>;
  // Shared with the thread, which may outlive this call; std::function wants a copyable call.
  auto owned = std::make_shared<Work>(std::move(work));
  auto result = std::make_shared<std::optional<Result>>();
  if (!RunOnSpoolerThread([owned, result] { result->emplace((*owned)()); }, limited))
    return std::nullopt;
  return std::move(*result);
}

// True while a request that outlived its time limit is still waiting on its thread: the
// process must then not tear down what that thread still uses.
bool SpoolerCallsLeftRunning();

// Ends the process with `code` at once, its output flushed, without tearing anything down.
[[noreturn]] void EndProcess(int code);
// `code` to return from main; or, while a request still waits on a thread of its own, the
// process ends here with it.
int LeaveProcess(int code);

}  // namespace tagprint
