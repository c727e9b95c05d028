#include "platform/posix_line.hpp"

#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cerrno>
#include <cstring>

namespace gabbler::platform {

namespace {

enum class Kind { none, socket, pipe, terminal };

Kind kindOf(int fd) {
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) return Kind::none;
  if (S_ISSOCK(st.st_mode)) return Kind::socket;
  if (S_ISFIFO(st.st_mode)) return Kind::pipe;
  if (S_ISCHR(st.st_mode) && isatty(fd)) return Kind::terminal;
  return Kind::none;
}

// A pseudo terminal's slave (Unix 98 majors 136 to 143, the old BSD ones 3): what is
// written moves on to the master at once, so its output queue always reads empty.
bool pseudoTerminal(int fd) {
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  const unsigned m = major(st.st_rdev);
  return (m >= 136 && m <= 143) || m == 3;
}

bool wouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

// Raw 8-bit input and output. Speed, word length and hardware flow control (c_cflag) are
// left as the BBS set them; software flow control is off so that every byte, XON and XOFF
// included, reaches the other side (the flow-control words turn it on again).
void makeRaw(struct termios& t) {
  t.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                         IXOFF | IXANY);
  t.c_oflag &= ~tcflag_t(OPOST);
  t.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
}

void setModemLine(int fd, int bit, bool on) {
  ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bit);  // fails harmlessly where there are none
}

// One class for both modes; they differ in where carrier comes from and in what DTR does.
class PosixLine : public Line {
 public:
  // Connection: the descriptors belong to the BBS. Device: the line owns `input`.
  // `owned`: a connection the door opened itself, closed with the line.
  PosixLine(int input, int output, bool device, bool owned = false)
      : in_(input), out_(output), device_(device), owned_(owned) {
    inKind_ = kindOf(in_);
    outKind_ = in_ == out_ ? inKind_ : kindOf(out_);
    queueVisible_ = !(outKind_ == Kind::terminal && pseudoTerminal(out_));
    savedInFlags_ = fcntl(in_, F_GETFL);
    savedOutFlags_ = fcntl(out_, F_GETFL);
    if (savedInFlags_ >= 0) fcntl(in_, F_SETFL, savedInFlags_ | O_NONBLOCK);
    if (savedOutFlags_ >= 0) fcntl(out_, F_SETFL, savedOutFlags_ | O_NONBLOCK);
    terminal_ = inKind_ == Kind::terminal ? in_ : (outKind_ == Kind::terminal ? out_ : -1);
    if (terminal_ >= 0 && tcgetattr(terminal_, &saved_) == 0) {
      settingsSaved_ = true;
      struct termios raw = saved_;
      makeRaw(raw);
      if (device_) raw.c_cflag |= CLOCAL | CREAD;
      tcsetattr(terminal_, TCSANOW, &raw);
    }
    if (device_) {
      int bits = 0;
      modemLines_ = ioctl(in_, TIOCMGET, &bits) == 0;
      setModemLine(in_, TIOCM_DTR | TIOCM_RTS, true);
    }
  }

  ~PosixLine() override {
    if (device_) {
      release();
      close(in_);
      return;
    }
    if (owned_) {
      close(in_);
      return;
    }
    if (savedInFlags_ >= 0) fcntl(in_, F_SETFL, savedInFlags_);
    if (savedOutFlags_ >= 0 && out_ != in_) fcntl(out_, F_SETFL, savedOutFlags_);
  }

  bool carrier() override {
    if (lost_ || shutDown_) return false;
    struct pollfd fds[2] = {{in_, short(POLLIN | (inKind_ == Kind::socket ? POLLRDHUP : 0)), 0},
                            {out_, 0, 0}};
    int count = out_ == in_ ? 1 : 2;
    if (poll(fds, nfds_t(count), 0) > 0) {
      for (int i = 0; i < count; ++i)
        if (fds[i].revents & (POLLHUP | POLLERR | POLLNVAL | POLLRDHUP)) lost_ = true;
    }
    if (lost_) return false;
    if (device_ && modemLines_) {
      int bits = 0;
      if (ioctl(in_, TIOCMGET, &bits) == 0) return (bits & TIOCM_CAR) != 0;
    }
    return true;
  }

  size_t available() override {
    int n = 0;
    if (ioctl(in_, FIONREAD, &n) != 0 || n < 0) return 0;
    return size_t(n);
  }

  size_t read(char* buffer, size_t max) override {
    if (max == 0) return 0;
    ssize_t n = ::read(in_, buffer, max);
    if (n > 0) return size_t(n);
    if (n == 0 || !wouldBlock(errno)) lost_ = true;  // end of file, EIO, ECONNRESET
    return 0;
  }

  size_t write(const char* data, size_t count) override {
    if (lost_ || shutDown_ || count == 0) return 0;
    ssize_t n = outKind_ == Kind::socket ? send(out_, data, count, MSG_NOSIGNAL | MSG_DONTWAIT)
                                         : ::write(out_, data, count);
    if (n >= 0) return size_t(n);
    if (!wouldBlock(errno)) lost_ = true;  // EPIPE, EIO, ECONNRESET
    return 0;
  }

  bool outputEmpty() override {
    if (lost_ || shutDown_) return true;
    int queued = 0;
    switch (outKind_) {
      case Kind::socket: ioctl(out_, SIOCOUTQ, &queued); break;
      case Kind::terminal: ioctl(out_, TIOCOUTQ, &queued); break;
      case Kind::pipe: ioctl(out_, FIONREAD, &queued); break;  // unread by the other side
      case Kind::none: break;
    }
    return queued <= 0;
  }

  bool outputQueueVisible() override { return queueVisible_; }

  void purgeInput() override {
    if (inKind_ == Kind::terminal) {
      tcflush(in_, TCIFLUSH);
      return;
    }
    // Sockets and pipes: read away what waits now, no more.
    char scratch[4096];
    for (size_t left = available(); left > 0;) {
      ssize_t n = ::read(in_, scratch, left < sizeof scratch ? left : sizeof scratch);
      if (n <= 0) break;
      left -= size_t(n) < left ? size_t(n) : left;
    }
  }

  void purgeOutput() override {
    if (outKind_ == Kind::terminal) tcflush(out_, TCOFLUSH);  // what left cannot be recalled
  }

  void setDtr(bool on) override {
    if (device_) {
      setModemLine(in_, TIOCM_DTR, on);
      return;
    }
    if (terminal_ >= 0) setModemLine(terminal_, TIOCM_DTR, on);
    if (on) return;
    // The connection is the call: dropping DTR ends it for good.
    shutDown_ = true;
    if (inKind_ == Kind::socket) shutdown(in_, SHUT_RDWR);
    if (outKind_ == Kind::socket && out_ != in_) shutdown(out_, SHUT_RDWR);
  }

  int pollDescriptor() const override { return in_; }
  int outputDescriptor() const override { return out_; }

  void setFlowControl(bool sendXon, bool receiveXon, bool ctsRts) override {
    struct termios t {};
    if (terminal_ < 0 || tcgetattr(terminal_, &t) != 0) return;
    auto set = [](tcflag_t& flags, tcflag_t bit, bool on) { flags = on ? flags | bit : flags & ~bit; };
    set(t.c_iflag, IXOFF, sendXon);
    set(t.c_iflag, IXON, receiveXon);
    set(t.c_cflag, CRTSCTS, ctsRts);
    tcsetattr(terminal_, TCSANOW, &t);
  }

  void release() override {
    if (settingsSaved_) tcsetattr(terminal_, TCSANOW, &saved_);  // never waits for output
  }

 private:
  int in_, out_;
  bool device_;
  bool owned_ = false;
  Kind inKind_ = Kind::none, outKind_ = Kind::none;
  int savedInFlags_ = -1, savedOutFlags_ = -1;
  int terminal_ = -1;
  struct termios saved_ {};
  bool settingsSaved_ = false;
  bool modemLines_ = false;
  bool lost_ = false;
  bool shutDown_ = false;
  bool queueVisible_ = true;
};

}  // namespace

std::unique_ptr<Line> openConnectionLine(int input, int output) {
  if (kindOf(input) == Kind::none || kindOf(output) == Kind::none) return nullptr;
  return std::make_unique<PosixLine>(input, output, false);
}

std::unique_ptr<Line> openSocketLine(int handle, int port, std::string& error) {
  if (port > 0) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      error = "Unable to connect to 127.0.0.1:" + std::to_string(port) + " (" + strerror(errno) + ")";
      if (fd >= 0) close(fd);
      return nullptr;
    }
    return std::make_unique<PosixLine>(fd, fd, false, true);
  }
  if (kindOf(handle) != Kind::socket) {
    error = "Handle " + std::to_string(handle) + " is not an open socket";
    return nullptr;
  }
  return std::make_unique<PosixLine>(handle, handle, false);
}

std::unique_ptr<Line> openSerialDevice(const std::string& path, DeviceError& error) {
  error = DeviceError::none;
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    bool missing = errno == ENOENT || errno == ENXIO || errno == ENODEV || errno == ENOTDIR ||
                   errno == EISDIR || errno == ENAMETOOLONG || errno == ELOOP;
    error = missing ? DeviceError::notADevice : DeviceError::noAccess;
    return nullptr;
  }
  if (!isatty(fd)) {
    close(fd);
    error = DeviceError::notADevice;
    return nullptr;
  }
  return std::make_unique<PosixLine>(fd, fd, true);
}

}  // namespace gabbler::platform
