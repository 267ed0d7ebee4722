// A spooler that stops answering at an exact moment of a program's conversation with it: a
// relay on a socket of its own, in front of the private spooler, that passes everything on
// until the program's n-th piece of data arrives and from then on does nothing at all. Its
// socket keeps taking connections and nothing is ever read or answered, as with a spooler
// stopped by SIGSTOP; unlike a signal sent after a guessed delay, the moment is the same on a
// busy machine as on an idle one, so every request can be caught in flight.
#pragma once
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace tagprint::test {

class SilentRelay {
 public:
  // What becomes of the spooler at the program's n-th piece of data.
  enum class Fault {
    Silence,  // it stops answering and keeps every connection open, as with SIGSTOP
    Death,    // it dies, as with SIGKILL: every connection breaks, and new ones are refused
  };

  // Listens on `socket` and passes connections on to the spooler at `spooler`. The piece that
  // makes `silentFrom` pieces from the program is not passed on, nor is anything after it.
  SilentRelay(const QString& socket, const QString& spooler, int silentFrom,
              Fault fault = Fault::Silence);
  // Passes everything on, and runs `beforePiece` (e.g. an administration program) before it
  // passes on the program's piece number `at`: something changes at an exact moment of the
  // program's conversation with the spooler.
  SilentRelay(const QString& socket, const QString& spooler, int at,
              std::function<void()> beforePiece);
  ~SilentRelay();
  SilentRelay(const SilentRelay&) = delete;
  SilentRelay& operator=(const SilentRelay&) = delete;

  QString Socket() const { return socket_; }
  bool Silent() const { return silent_; }
  // When it went silent; meaningful once Silent().
  std::chrono::steady_clock::time_point SilentSince() const { return silentSince_.load(); }
  // The pieces of data the program sent so far.
  int PiecesSeen() const { return pieces_; }

 private:
  void Run();

  QString socket_;
  QString spooler_;
  int silentFrom_;
  Fault fault_ = Fault::Silence;
  std::function<void()> beforePiece_;
  int listener_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<bool> silent_{false};
  std::atomic<int> pieces_{0};
  std::atomic<std::chrono::steady_clock::time_point> silentSince_{};
  std::thread thread_;

  void Listen();
};

}  // namespace tagprint::test
