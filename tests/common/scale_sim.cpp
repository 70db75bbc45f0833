/*
 * Builds the bytes an indicator sends for a weight and plays such an indicator on a background
 * thread, over a pseudo-terminal, a TCP connection or both. Loop wakes about every 2 ms, builds
 * one message with SimMessage, reads requests and writes through SendTo. The setters and the open
 * and close calls change the same state under mutex_. Loop holds that mutex for its whole round,
 * sending included, so a setter can wait for a slow line.
 */
#include "scale_sim.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Pads on the left and never cuts: a number longer than width comes back whole, which makes the
// message longer.
std::string Padded(std::int64_t value, int width, char fill) {
    std::string digits = std::to_string(value);
    while (static_cast<int>(digits.size()) < width) digits.insert(digits.begin(), fill);
    return digits;
}

// Integer parts keep the kilograms exact: 12340 gives "12.340" and 5 gives "0.005". Expects no
// negative value; callers pass the magnitude and write the sign themselves.
std::string Tonnes(std::int64_t kg) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(kg / 1000),
                  static_cast<long long>(kg % 1000));
    return text;
}

}  // namespace

std::string SimMessage(SimFormat format, const SimWeight& w) {
    const std::int64_t magnitude = std::llabs(w.kg);
    switch (format) {
    case SimFormat::Text: {
        // Overload hides the stability mark, but the digits still follow. A stable net weight of
        // -50 kg gives "ST,NT,-0000050kg".
        std::string line = w.overload ? "OL" : (w.stable ? "ST" : "US");
        line += w.net ? ",NT," : ",GS,";
        line += w.kg < 0 ? '-' : '+';
        // Appended piece by piece, not " " + Tonnes(...): GCC 12 at -O3 takes such a
        // sum for an overlapping copy (a false -Wrestrict).
        if (w.tonnes) {
            line += ' ';
            line += Tonnes(magnitude);
            line += " t";
        } else {
            line += Padded(magnitude, 7, '0');
            line += "kg";
        }
        return line + "\r\n";
    }
    case SimFormat::Frame:
    case SimFormat::FrameChecksum: {
        std::string f(1, '\x02');
        // A: increment 1, decimal place 2 (whole units) or 5 (three decimals).
        f += static_cast<char>(0x20 | 0x08 | (w.tonnes ? 5 : 2));
        // The sign travels here, since the digits below are the magnitude. Stable, gross and
        // positive gives 0x30; moving, net and negative gives 0x3B. The 0x20 bit keeps the byte
        // from equalling STX or CR.
        f += static_cast<char>(0x20 | (w.net ? 0x01 : 0) | (w.kg < 0 ? 0x02 : 0) | (w.overload ? 0x04 : 0) |
                               (w.stable ? 0 : 0x08) | 0x10);
        f += static_cast<char>(0x20 | (w.tonnes ? 2 : 0));
        f += Padded(magnitude, 6, ' ');
        f += Padded(w.tareKg, 6, '0');
        f += '\r';
        if (format == SimFormat::FrameChecksum) {
            unsigned sum = 0;
            for (const char c : f) sum += static_cast<unsigned char>(c);
            // Brings the 7-bit sum of the frame, STX to CR and this byte, to zero: a sum ending in
            // 0x30 gets 0x50. The outer mask turns 0x80 into 0 when the sum is already zero.
            f += static_cast<char>((0x80 - (sum & 0x7F)) & 0x7F);
        }
        return f;
    }
    case SimFormat::Answer: {
        if (w.overload) return "S +\r\n";
        std::string line = w.stable ? "S S " : "S D ";
        // The sign belongs to the number, so the padding goes before it and the last digit falls
        // on column 14: 12340 gets five spaces after "S S ".
        std::string number = w.kg < 0 ? "-" : "";
        number += w.tonnes ? Tonnes(magnitude) : std::to_string(magnitude);
        while (line.size() + number.size() < 14) line += ' ';
        return line + number + (w.tonnes ? " t" : " kg") + "\r\n";
    }
    }
    return {};
}

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <random>

// A rate of zero or less counts as 1, and one above 1000 gives a period of 0, a message every
// round. thread_ is declared last in the class, so Loop starts with the other members ready.
SimIndicator::SimIndicator(SimFormat format, int rate)
    : format_(format), periodMs_(1000 / (rate > 0 ? rate : 1)), thread_([this] { Loop(); }) {}

SimIndicator::~SimIndicator() {
    // Set before the join, as it ends both Loop and a SendTo that is waiting. The descriptors are
    // closed after the join, when the thread can no longer use them.
    stop_ = true;
    thread_.join();
    ClosePty();
    StopNetwork();
}

void SimIndicator::Set(const SimWeight& w) {
    const std::lock_guard lock(mutex_);
    weight_ = w;
}

void SimIndicator::Garbage(bool on) {
    const std::lock_guard lock(mutex_);
    garbage_ = on;
}

void SimIndicator::Silence(bool on) {
    const std::lock_guard lock(mutex_);
    silence_ = on;
}

// Repeated calls add up, and the bytes stay queued while nothing is sent.
void SimIndicator::Inject(const std::string& bytes) {
    const std::lock_guard lock(mutex_);
    inject_ += bytes;
}

std::string SimIndicator::OpenPty() {
    int master = -1, slave = -1;
    char name[128] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) return {};
    // Raw, so that nothing is echoed or translated before the program opens its side.
    termios tio{};
    ::tcgetattr(slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);
    ::close(slave);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    const std::lock_guard lock(mutex_);
    // A second call replaces the first terminal, and its reader sees the line go.
    if (master_ >= 0) ::close(master_);
    master_ = master;
    return name;
}

void SimIndicator::ClosePty() {
    const std::lock_guard lock(mutex_);
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

int SimIndicator::Listen(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    const std::lock_guard lock(mutex_);
    // Replaces the listener but leaves a connected client alone.
    if (listener_ >= 0) ::close(listener_);
    listener_ = fd;
    // Read back from the socket, so that port 0 yields the number the system chose.
    return ntohs(addr.sin_port);
}

void SimIndicator::StopNetwork() {
    const std::lock_guard lock(mutex_);
    if (client_ >= 0) ::close(client_);
    if (listener_ >= 0) ::close(listener_);
    client_ = listener_ = -1;
}

// Called by Loop with mutex_ held, which keeps fd open and client_ unchanged during the send.
void SimIndicator::SendTo(int fd, const std::string& bytes) {
    // All of it, waiting while the line's buffer is full (the reader takes it meanwhile).
    for (std::size_t at = 0; fd >= 0 && at < bytes.size() && !stop_;) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the test program.
        const ssize_t n = fd == client_ ? ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL)
                                        : ::write(fd, bytes.data() + at, bytes.size() - at);
        if (n > 0) {
            at += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return;
        pollfd p{fd, POLLOUT, 0};
        // The wait is cut to 100 ms so that stop_ is looked at again even when nobody reads.
        if (::poll(&p, 1, 100) < 0) return;
    }
}

void SimIndicator::Loop() {
    // The fixed seed makes the noise the same sequence in every run.
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> byte(0, 255);
    auto next = std::chrono::steady_clock::now();
    while (!stop_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const std::lock_guard lock(mutex_);
        // One client at a time; others wait in the listen queue until this one leaves.
        if (listener_ >= 0 && client_ < 0) {
            const int c = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK);
            if (c >= 0) client_ = c;
        }
        std::string message = SimMessage(format_, weight_);
        if (garbage_) {
            // Length is kept, and injected bytes are added later, so they stay as given.
            for (char& ch : message) ch = static_cast<char>(byte(rng));
        }
        for (const int fd : {master_, client_}) {
            if (fd < 0) continue;
            // Requests are read (and answered by the answer format only).
            char in[256];
            const ssize_t n = fd == client_ ? ::recv(fd, in, sizeof in, 0) : ::read(fd, in, sizeof in);
            // Zero bytes from the socket means the peer closed; the next round can accept another.
            if (n == 0 && fd == client_) {
                ::close(client_);
                client_ = -1;
                continue;
            }
            // Also skips the -1 of a read with nothing waiting. Several requests in one read get
            // an answer each.
            for (ssize_t i = 0; i + 1 < n; ++i) {
                if (in[i] != 'S' || in[i + 1] != 'I') continue;
                // Counted before the format and silence checks, so unanswered requests show up
                // too.
                ++requests_;
                if (format_ != SimFormat::Answer || silence_) continue;
                SendTo(fd, inject_ + message);
                inject_.clear();
                ++sent_;
            }
            if (format_ == SimFormat::Answer) {
                continue;
            } else if (std::chrono::steady_clock::now() >= next && !silence_) {
                SendTo(fd, inject_ + message);
                // With both lines open, the injected bytes go to the terminal, the first served,
                // and not to the client.
                inject_.clear();
                ++sent_;
            }
        }
        // Moved on after both lines had their turn, so they share one due time. Adding to the
        // planned time rather than to now keeps the average rate, and doing so during silence
        // avoids a burst afterwards.
        if (format_ != SimFormat::Answer && std::chrono::steady_clock::now() >= next) {
            next += std::chrono::milliseconds(periodMs_);
        }
    }
}
