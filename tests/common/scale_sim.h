#pragma once
// A small indicator simulator for the tests and benchmarks: the bytes each format
// family sends for a weight.
#include <cstdint>
#include <string>

#include "scale/reading.h"

enum class SimFormat {
    Text,           // "ST,GS,+0012340kg\r\n"
    Frame,          // STX, status bytes, 6 + 6 digits, CR
    FrameChecksum,  // the same with the checksum byte after CR
    Answer,         // "S S     12340 kg\r\n" (the answer to a request)
};

struct SimWeight {
    std::int64_t kg = 0;
    bool stable = true;
    bool overload = false;
    bool tonnes = false;  // the indicator shows tonnes with three decimals
    bool net = false;
    std::int64_t tareKg = 0;
};

std::string SimMessage(SimFormat format, const SimWeight& w);

// The family the program knows the format by.
inline ScaleProtocol SimProtocol(SimFormat f) {
    switch (f) {
    case SimFormat::Text: return ScaleProtocol::Text;
    case SimFormat::Answer: return ScaleProtocol::Request;
    default: return ScaleProtocol::Frame;
    }
}

#include <atomic>
#include <mutex>
#include <thread>

// An indicator on a line of its own thread: a pseudo-terminal (the serial line; its
// master side closed = the cable pulled) or a TCP server on 127.0.0.1. Continuous
// formats send `rate` messages a second; the answer format answers each "SI" request.
class SimIndicator {
public:
    SimIndicator(SimFormat format, int rate);
    ~SimIndicator();
    SimIndicator(const SimIndicator&) = delete;
    SimIndicator& operator=(const SimIndicator&) = delete;

    void Set(const SimWeight& w);
    // Random bytes instead of messages (a wrong baud rate).
    void Garbage(bool on);
    // Nothing sent or answered (the indicator switched off, the line still there).
    void Silence(bool on);
    // Bytes to send once, as they are, before the next message.
    void Inject(const std::string& bytes);

    // A new pseudo-terminal; returns its slave side's name.
    std::string OpenPty();
    // The master side closed: the cable pulled.
    void ClosePty();
    // Listens on 127.0.0.1 (on `port`, or a free one for 0); returns the port.
    int Listen(int port = 0);
    // The connection and the listener closed.
    void StopNetwork();

    // Messages sent (or answers given) so far, and requests received.
    int Sent() const { return sent_; }
    int Requests() const { return requests_; }

private:
    void Loop();
    void SendTo(int fd, const std::string& bytes);

    const SimFormat format_;
    const int periodMs_;
    std::mutex mutex_;
    SimWeight weight_;
    bool garbage_ = false, silence_ = false;
    std::string inject_;
    int master_ = -1, listener_ = -1, client_ = -1;
    std::atomic<int> sent_{0}, requests_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
