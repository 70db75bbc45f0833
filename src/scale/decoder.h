#pragma once
// Turns the bytes an indicator sends into readings. Bytes come in pieces of any size
// (a frame may be split anywhere); noise, garbage and lines of any length are
// skipped, and the decoder never holds more than kMaxPending bytes of an unfinished
// line or frame.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scale/reading.h"

// The parsers of single messages, for the decoder and the tests. Each returns false
// for a message it does not take.
// A text line without its line end: "ST,GS,+0012340kg", "US,NT,-  12.34 t", "OL,GS,+9999999kg".
bool ParseTextLine(std::string_view line, ScaleReading& out);
// An answer line without its line end: "S S     12340 kg", "S D    12.345 t", "S +", "S -".
// An answer that carries no weight ("S I", "ES") returns false with *alive set.
bool ParseAnswerLine(std::string_view line, ScaleReading& out, bool* alive = nullptr);
// A frame of 17 bytes from STX through CR (a checksum byte, if any, is not part of it).
bool ParseFrame(std::string_view frame, ScaleReading& out);
// The checksum byte that makes the 7-bit sum of the frame's bytes and it 0.
unsigned char FrameChecksum(std::string_view frame);

class ScaleDecoder {
public:
    static constexpr std::size_t kMaxPending = 128;
    static constexpr std::size_t kFrameSize = 17;  // STX, 3 status bytes, 6 + 6 digits, CR
    // Readings in a row one family must give before auto takes it.
    static constexpr int kRecognizeCount = 2;
    // Bytes without any reading after which a recognised family is given up again.
    static constexpr std::size_t kGiveUpBytes = 4096;

    explicit ScaleDecoder(ScaleProtocol protocol = ScaleProtocol::Auto);

    // Decodes bytes that arrived at nowMs; returns the readings they completed, in order.
    std::vector<ScaleReading> Feed(std::string_view bytes, std::int64_t nowMs);
    // The family in use: the configured one, or the one auto recognised (Auto while none).
    ScaleProtocol Recognized() const { return recognized_; }
    // An answer without weight (busy, error) came: the indicator is there.
    bool SawAnswer() const { return sawAnswer_; }
    // Bytes held of unfinished lines and frames.
    std::size_t Pending() const { return line_.size() + frame_.size(); }
    void Reset();

private:
    void LineByte(char c, std::int64_t nowMs, std::vector<ScaleReading>& out);
    void FrameByte(char c, std::int64_t nowMs, std::vector<ScaleReading>& out);
    void FinishFrame(std::int64_t nowMs, std::vector<ScaleReading>& out);
    // A reading of family `family`: kept when that family is in use or auto now takes it.
    void Offer(ScaleProtocol family, const ScaleReading& r, std::vector<ScaleReading>& out);
    bool Listens(ScaleProtocol family) const;

    ScaleProtocol configured_;
    ScaleProtocol recognized_;
    std::string line_;       // the line read so far (text and answer families)
    bool lineOverflow_ = false;  // the line grew past kMaxPending: skipped to its end
    std::string frame_;      // the frame read so far, from its STX
    // Frames of this stream: 0 not yet known, 1 without checksum, 2 with one.
    int checksum_ = 0;
    bool awaitChecksum_ = false;
    std::string heldFrame_;  // a frame waiting for the byte that tells whether a checksum follows
    ScaleProtocol candidate_ = ScaleProtocol::Auto;
    int candidateCount_ = 0;
    std::size_t bytesSinceReading_ = 0;
    bool sawAnswer_ = false;
};
