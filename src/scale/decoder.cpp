#include "scale/decoder.h"

#include <array>
#include <cctype>

namespace {

constexpr char kStx = '\x02';
constexpr char kCr = '\r';
constexpr char kLf = '\n';

// Units as a fraction of a kilogram.
struct Unit {
    std::string_view name;
    std::int64_t num, den;
};
constexpr std::array<Unit, 4> kUnits{{
    {"kg", 1, 1},
    {"t", 1000, 1},
    {"g", 1, 1000},
    {"lb", 45359237, 100000000},
}};

const Unit* FindUnit(std::string_view name) {
    for (const Unit& u : kUnits) {
        if (u.name.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size(); ++i) {
            same = same && std::tolower(static_cast<unsigned char>(name[i])) == u.name[i];
        }
        if (same) return &u;
    }
    return nullptr;
}

constexpr int kMaxDigits = 10;  // keeps every product below in 64 bits

// mantissa / 10^decimals of `unit`, rounded to the nearest kilogram (halves away from 0).
std::int64_t ToKg(std::int64_t mantissa, int decimals, const Unit& unit) {
    std::int64_t den = unit.den;
    for (int i = 0; i < decimals; ++i) den *= 10;
    const std::int64_t num = mantissa * unit.num;
    const std::int64_t whole = num / den;
    const std::int64_t rest = num % den;
    return whole + (2 * rest >= den ? 1 : 0);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void SkipSpaces(std::string_view s, std::size_t& i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
}

// "[+|-] digits[.digits] unit", spaces allowed between the parts; kg is signed.
bool ParseWeight(std::string_view s, std::int64_t& kg) {
    std::size_t i = 0;
    SkipSpaces(s, i);
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
        SkipSpaces(s, i);
    }
    std::int64_t mantissa = 0;
    int digits = 0, decimals = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        if (IsDigit(s[i])) {
            if (++digits > kMaxDigits) return false;
            mantissa = mantissa * 10 + (s[i] - '0');
            if (point) ++decimals;
        } else if (s[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0) return false;
    SkipSpaces(s, i);
    std::size_t end = s.size();
    while (end > i && (s[end - 1] == ' ' || s[end - 1] == '\t')) --end;
    const Unit* unit = FindUnit(s.substr(i, end - i));
    if (unit == nullptr) return false;
    kg = ToKg(mantissa, decimals, *unit);
    if (negative) kg = -kg;
    return true;
}

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

bool ParseTextLine(std::string_view line, ScaleReading& out) {
    line = TrimRight(line);
    const std::size_t c1 = line.find(',');
    if (c1 == std::string_view::npos) return false;
    const std::size_t c2 = line.find(',', c1 + 1);
    if (c2 == std::string_view::npos || line.find(',', c2 + 1) != std::string_view::npos) return false;
    const std::string_view status = line.substr(0, c1);
    const std::string_view mode = line.substr(c1 + 1, c2 - c1 - 1);
    const std::string_view weight = line.substr(c2 + 1);
    ScaleReading r;
    if (status == "ST") r.stable = true;
    else if (status == "US") r.stable = false;
    else if (status == "OL") r.overload = true;
    else return false;
    if (mode == "NT") r.net = true;
    else if (mode != "GS") return false;
    // An overload often comes with no weight at all ("OL,GS,+OL    kg").
    if (!ParseWeight(weight, r.kg) && !r.overload) return false;
    r.valid = true;
    out = r;
    return true;
}

bool ParseAnswerLine(std::string_view line, ScaleReading& out, bool* alive) {
    line = TrimRight(line);
    const auto tellAlive = [&] {
        if (alive != nullptr) *alive = true;
        return false;
    };
    if (line == "ES" || line == "ET" || line == "EL" || line == "S I" || line == "SI I") return tellAlive();
    // "S" (a stable weight) and "SI" (the weight now) are answered alike.
    std::size_t i = 0;
    if (line.substr(0, 3) == "SI ") i = 3;
    else if (line.substr(0, 2) == "S ") i = 2;
    else return false;
    if (i >= line.size()) return false;
    const char kind = line[i++];
    ScaleReading r;
    switch (kind) {
    case 'S': r.stable = true; break;
    case 'D': r.stable = false; break;
    case '+':
    case '-':
        // Over or under the range: no weight follows.
        if (i != line.size()) return false;
        r.valid = true;
        // Under the range reads as a steady weight below zero.
        if (kind == '+') {
            r.overload = true;
        } else {
            r.stable = true;
            r.kg = -1;
        }
        out = r;
        return true;
    default: return false;
    }
    if (i >= line.size() || line[i] != ' ') return false;
    if (!ParseWeight(line.substr(i), r.kg)) return false;
    r.valid = true;
    out = r;
    return true;
}

unsigned char FrameChecksum(std::string_view frame) {
    unsigned sum = 0;
    for (const char c : frame) sum += static_cast<unsigned char>(c);
    return static_cast<unsigned char>((0x80 - (sum & 0x7F)) & 0x7F);
}

bool ParseFrame(std::string_view f, ScaleReading& out) {
    if (f.size() != ScaleDecoder::kFrameSize || f[0] != kStx || f[16] != kCr) return false;
    const auto a = static_cast<unsigned char>(f[1]);
    const auto b = static_cast<unsigned char>(f[2]);
    const auto c = static_cast<unsigned char>(f[3]);
    // Bit 5 of each status byte is always set, bit 7 never (bit 6 only in B and C).
    if ((a & 0xE0) != 0x20 || (b & 0xA0) != 0x20 || (c & 0xA0) != 0x20) return false;
    // Status A bits 0-2: where the decimal point is (0: two zeros follow the digits, 1: one, 2: none, 3..7: 1..5 decimals).
    const int place = a & 0x07;
    // Status B: 0 net, 1 negative, 2 out of range, 3 moving, 4 kilograms (else pounds).
    // Status C bits 0-2: 0 the unit of B, 1 grams, 2 tonnes.
    const Unit* unit = nullptr;
    switch (c & 0x07) {
    case 0: unit = FindUnit((b & 0x10) ? "kg" : "lb"); break;
    case 1: unit = FindUnit("g"); break;
    case 2: unit = FindUnit("t"); break;
    default: return false;
    }
    const auto digitsOf = [&](std::size_t from, std::int64_t& value) {
        value = 0;
        int digits = 0;
        for (std::size_t i = from; i < from + 6; ++i) {
            if (IsDigit(f[i])) {
                value = value * 10 + (f[i] - '0');
                ++digits;
            } else if (f[i] != ' ' || digits != 0) {
                return false;  // blanks only before the digits
            }
        }
        return digits != 0;
    };
    std::int64_t weight = 0, tare = 0;
    if (!digitsOf(4, weight) || !digitsOf(10, tare)) return false;
    const auto kgOf = [&](std::int64_t value) {
        if (place == 0) return ToKg(value * 100, 0, *unit);
        if (place == 1) return ToKg(value * 10, 0, *unit);
        return ToKg(value, place - 2, *unit);
    };
    ScaleReading r;
    r.valid = true;
    r.net = (b & 0x01) != 0;
    r.kg = kgOf(weight);
    if (b & 0x02) r.kg = -r.kg;
    r.tareKg = kgOf(tare);
    r.overload = (b & 0x04) != 0;
    r.stable = (b & 0x08) == 0;
    out = r;
    return true;
}

ScaleDecoder::ScaleDecoder(ScaleProtocol protocol) : configured_(protocol), recognized_(protocol) {
    line_.reserve(kMaxPending);
    frame_.reserve(kFrameSize);
}

void ScaleDecoder::Reset() {
    recognized_ = configured_;
    line_.clear();
    lineOverflow_ = false;
    frame_.clear();
    heldFrame_.clear();
    awaitChecksum_ = false;
    checksum_ = 0;
    candidate_ = ScaleProtocol::Auto;
    candidateCount_ = 0;
    bytesSinceReading_ = 0;
    sawAnswer_ = false;
}

bool ScaleDecoder::Listens(ScaleProtocol family) const {
    return recognized_ == ScaleProtocol::Auto || recognized_ == family;
}

void ScaleDecoder::Offer(ScaleProtocol family, const ScaleReading& r, std::vector<ScaleReading>& out) {
    if (recognized_ == ScaleProtocol::Auto) {
        if (candidate_ == family) {
            ++candidateCount_;
        } else {
            candidate_ = family;
            candidateCount_ = 1;
        }
        if (candidateCount_ < kRecognizeCount) return;
        recognized_ = family;
        line_.clear();
        frame_.clear();
    }
    if (recognized_ != family) return;
    bytesSinceReading_ = 0;
    out.push_back(r);
}

void ScaleDecoder::LineByte(char c, std::int64_t nowMs, std::vector<ScaleReading>& out) {
    if (c == kCr || c == kLf) {
        if (!lineOverflow_ && !line_.empty()) {
            ScaleReading r;
            if (Listens(ScaleProtocol::Text) && ParseTextLine(line_, r)) {
                r.timeMs = nowMs;
                Offer(ScaleProtocol::Text, r, out);
            } else if (Listens(ScaleProtocol::Request) && ParseAnswerLine(line_, r, &sawAnswer_)) {
                r.timeMs = nowMs;
                Offer(ScaleProtocol::Request, r, out);
            }
        }
        line_.clear();
        lineOverflow_ = false;
        return;
    }
    if (lineOverflow_) return;
    if (line_.size() >= kMaxPending) {
        // Longer than any line of these formats: the rest up to its end is skipped.
        line_.clear();
        lineOverflow_ = true;
        return;
    }
    line_.push_back(c);
}

void ScaleDecoder::FinishFrame(std::int64_t nowMs, std::vector<ScaleReading>& out) {
    ScaleReading r;
    if (ParseFrame(heldFrame_, r)) {
        r.timeMs = nowMs;
        Offer(ScaleProtocol::Frame, r, out);
    }
    heldFrame_.clear();
}

void ScaleDecoder::FrameByte(char c, std::int64_t nowMs, std::vector<ScaleReading>& out) {
    if (awaitChecksum_) {
        // The byte after a frame's CR: its checksum, or the next frame's STX.
        awaitChecksum_ = false;
        const bool matches = static_cast<unsigned char>(c) == FrameChecksum(heldFrame_);
        if (matches && (checksum_ == 2 || c != kStx)) {
            checksum_ = 2;
            FinishFrame(nowMs, out);
            return;
        }
        if (c == kStx && checksum_ == 0) {
            checksum_ = 1;
            FinishFrame(nowMs, out);
        } else {
            // A wrong checksum: the frame is dropped. A frame straight after it may
            // mean the stream has none: the next frame decides again.
            if (c == kStx) checksum_ = 0;
            heldFrame_.clear();
        }
    }
    if (c == kStx) {
        // Status bytes and digits are never STX: a frame starts here.
        frame_.assign(1, c);
        return;
    }
    if (frame_.empty()) return;
    frame_.push_back(c);
    if (frame_.size() < kFrameSize) return;
    if (c == kCr) {
        heldFrame_ = frame_;
        if (checksum_ == 1) FinishFrame(nowMs, out);
        else awaitChecksum_ = true;
    }
    frame_.clear();
}

std::vector<ScaleReading> ScaleDecoder::Feed(std::string_view bytes, std::int64_t nowMs) {
    std::vector<ScaleReading> out;
    for (const char c : bytes) {
        if (Listens(ScaleProtocol::Text) || Listens(ScaleProtocol::Request)) LineByte(c, nowMs, out);
        if (Listens(ScaleProtocol::Frame)) FrameByte(c, nowMs, out);
        if (configured_ == ScaleProtocol::Auto && recognized_ != ScaleProtocol::Auto &&
            ++bytesSinceReading_ > kGiveUpBytes) {
            // The stream no longer speaks the family recognised: look again.
            recognized_ = ScaleProtocol::Auto;
            candidate_ = ScaleProtocol::Auto;
            candidateCount_ = 0;
            bytesSinceReading_ = 0;
        }
    }
    return out;
}
