/*
 * Copies bytes both ways between a program and the spooler over Unix sockets, and steps in when
 * the program's data reaches a chosen piece. Both constructors end in Listen, which binds the
 * socket before it starts the thread; Run then does the accepting, relaying and closing on that
 * thread. The flags, the piece count and the time of silence are atomics because callers read them
 * meanwhile, while the listener is touched from outside only before the thread starts and after it
 * is joined.
 */
#include "silent_relay.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace tagprint::test {

namespace {

// The zeroed structure supplies the NUL after the path, so a path as long as sun_path itself is
// refused: with Linux's 108 bytes the longest accepted is 107.
sockaddr_un Address(const QString& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray bytes = QFile::encodeName(path);
  if (static_cast<size_t>(bytes.size()) >= sizeof address.sun_path)
    throw std::runtime_error("socket path too long: " + bytes.toStdString());
  std::memcpy(address.sun_path, bytes.constData(), static_cast<size_t>(bytes.size()));
  return address;
}

// One send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer into a
// false return, which ends the pair, instead of a SIGPIPE that would kill the test process.
bool WriteAll(int fd, const char* data, ssize_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= n;
  }
  return true;
}

}  // namespace

SilentRelay::SilentRelay(const QString& socket, const QString& spooler, int silentFrom, Fault fault)
    : socket_(socket), spooler_(spooler), silentFrom_(silentFrom), fault_(fault) {
  Listen();
}

// Run goes silent only when beforePiece_ is empty, so fault_ is not consulted here; passing an
// empty function would act like the other constructor with Fault::Silence.
SilentRelay::SilentRelay(const QString& socket, const QString& spooler, int at,
                         std::function<void()> beforePiece)
    : socket_(socket), spooler_(spooler), silentFrom_(at), beforePiece_(std::move(beforePiece)) {
  Listen();
}

void SilentRelay::Listen() {
  // A socket file left at this path would make bind fail, so it is unlinked first.
  const sockaddr_un address = Address(socket_);
  ::unlink(address.sun_path);
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0 ||
      ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 64) != 0)
    throw std::runtime_error("cannot listen on " + socket_.toStdString());
  thread_ = std::thread([this] { Run(); });
}

SilentRelay::~SilentRelay() {
  // The thread still uses listener_, so it has to be joined before the socket is closed.
  stop_ = true;
  thread_.join();
  if (listener_ >= 0) ::close(listener_);
  ::unlink(QFile::encodeName(socket_).constData());
}

void SilentRelay::Run() {
  struct Pair {
    int program;
    int spooler;
  };
  std::vector<Pair> pairs;
  // Once silent the connections stay open, unread, until the relay ends.
  while (!stop_) {
    // Sleeps instead of polling: the unread piece would make poll return at once, every time.
    if (silent_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    std::vector<pollfd> fds{{listener_, POLLIN, 0}};
    for (const Pair& p : pairs) {
      fds.push_back({p.program, POLLIN, 0});
      fds.push_back({p.spooler, POLLIN, 0});
    }
    // The 20 ms limit lets an idle relay notice stop_.
    if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
    // A connection accepted below was not polled: it is relayed from the next round on.
    const size_t polled = pairs.size();
    if (fds[0].revents & POLLIN) {
      const int program = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (program >= 0) {
        const int spooler = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = Address(spooler_);
        if (spooler >= 0 &&
            ::connect(spooler, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
          pairs.push_back({program, spooler});
        } else {
          ::close(program);
          if (spooler >= 0) ::close(spooler);
        }
      }
    }
    std::vector<Pair> open;
    for (size_t i = 0; i < pairs.size(); ++i) {
      const Pair p = pairs[i];
      if (i >= polled) {
        open.push_back(p);
        continue;
      }
      bool ended = false;
      char buffer[65536];
      // fds[0] is the listener and pair i has the two entries after it: pair 2 is at 5 (program)
      // and 6 (spooler). Hang-ups are read too, since recv then reports the end and the pair is
      // closed.
      if (!silent_ && (fds[1 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR))) {
        const ssize_t n = ::recv(p.program, buffer, sizeof buffer, MSG_PEEK);
        // Peeking counts the piece without taking it. The count runs over all connections, and an
        // end of stream is no piece. With silentFrom_ 3, two pieces pass and the third matches; 0
        // never matches.
        const bool now = n > 0 && ++pieces_ == silentFrom_;
        // Runs on the relay thread, so every connection waits until it returns; a callback that
        // talks to the spooler must not go through this relay.
        if (now && beforePiece_) beforePiece_();
        if (now && !beforePiece_) {
          // The piece stays unread in the socket, as with a spooler that stopped.
          silentSince_ = std::chrono::steady_clock::now();
          silent_ = true;
          if (fault_ == Fault::Death) {
            // Every connection breaks at once and the socket file stays behind with nobody
            // listening: a new connection is refused.
            for (const Pair& q : pairs) {
              ::close(q.program);
              ::close(q.spooler);
            }
            pairs.clear();
            ::close(listener_);
            // Keeps the destructor from closing the descriptor a second time, and marks the death
            // for the assignment after the loop.
            listener_ = -1;
            break;
          }
        } else {
          const ssize_t got = ::recv(p.program, buffer, sizeof buffer, 0);
          ended = got <= 0 || !WriteAll(p.spooler, buffer, got);
        }
      }
      if (!silent_ && !ended && (fds[2 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR))) {
        const ssize_t got = ::recv(p.spooler, buffer, sizeof buffer, 0);
        ended = got <= 0 || !WriteAll(p.program, buffer, got);
      }
      if (ended) {
        ::close(p.program);
        ::close(p.spooler);
      } else {
        open.push_back(p);
      }
    }
    // After a death every connection is closed already.
    pairs = listener_ < 0 ? std::vector<Pair>() : std::move(open);
  }
  for (const Pair& p : pairs) {
    ::close(p.program);
    ::close(p.spooler);
  }
}

}  // namespace tagprint::test
