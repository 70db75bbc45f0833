#include "scale_sim.h"

#include <cstdio>
#include <cstdlib>

namespace {

std::string Padded(std::int64_t value, int width, char fill) {
    std::string digits = std::to_string(value);
    while (static_cast<int>(digits.size()) < width) digits.insert(digits.begin(), fill);
    return digits;
}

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
        std::string line = w.overload ? "OL" : (w.stable ? "ST" : "US");
        line += w.net ? ",NT," : ",GS,";
        line += w.kg < 0 ? '-' : '+';
        line += w.tonnes ? " " + Tonnes(magnitude) + " t" : Padded(magnitude, 7, '0') + "kg";
        return line + "\r\n";
    }
    case SimFormat::Frame:
    case SimFormat::FrameChecksum: {
        std::string f(1, '\x02');
        // A: increment 1, decimal place 2 (whole units) or 5 (three decimals).
        f += static_cast<char>(0x20 | 0x08 | (w.tonnes ? 5 : 2));
        f += static_cast<char>(0x20 | (w.net ? 0x01 : 0) | (w.kg < 0 ? 0x02 : 0) | (w.overload ? 0x04 : 0) |
                               (w.stable ? 0 : 0x08) | 0x10);
        f += static_cast<char>(0x20 | (w.tonnes ? 2 : 0));
        f += Padded(magnitude, 6, ' ');
        f += Padded(w.tareKg, 6, '0');
        f += '\r';
        if (format == SimFormat::FrameChecksum) {
            unsigned sum = 0;
            for (const char c : f) sum += static_cast<unsigned char>(c);
            f += static_cast<char>((0x80 - (sum & 0x7F)) & 0x7F);
        }
        return f;
    }
    case SimFormat::Answer: {
        if (w.overload) return "S +\r\n";
        std::string line = w.stable ? "S S " : "S D ";
        const std::string number = (w.kg < 0 ? "-" : "") + (w.tonnes ? Tonnes(magnitude) : std::to_string(magnitude));
        while (line.size() + number.size() < 14) line += ' ';
        return line + number + (w.tonnes ? " t" : " kg") + "\r\n";
    }
    }
    return {};
}
