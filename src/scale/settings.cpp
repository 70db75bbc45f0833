/*
 * Checks, loads and stores the scale settings. The small parsers fill their output only once the
 * whole text has passed, so a caller's defaults survive bad input. Loading leans on that: an
 * unusable baud, frame or protocol silently leaves the default in place, while the port is taken
 * as written and judged only by ScaleSettingsProblem. Saving writes the keys one after another and
 * gives up at the first error.
 */
#include "scale/settings.h"

#include <algorithm>
#include <cctype>

#include "program/program.h"
#include "program/program_writes.h"
#include "resources/ini_names.h"
#include "resources/scale_texts.h"
#include "storage/ini_access.h"

namespace {

bool ParseNumber(std::string_view text, std::uint32_t& value) {
    // Nine digits reach at most 999999999, which fits 32 bits, so the sum below cannot overflow.
    // Signs and spaces are refused as well.
    if (text.empty() || text.size() > 9) return false;
    std::uint32_t v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<std::uint32_t>(c - '0');
    }
    value = v;
    return true;
}

bool KnownBaud(std::uint32_t baud) {
    return std::find(std::begin(kScaleBauds), std::end(kScaleBauds), baud) != std::end(kScaleBauds);
}

constexpr std::string_view kTcpPrefix = "tcp://";

}  // namespace

bool ParseSerialFrame(std::string_view text, SerialFrame& frame) {
    if (text.size() != 3) return false;
    const char bits = text[0];
    const char parity = static_cast<char>(std::toupper(static_cast<unsigned char>(text[1])));
    const char stop = text[2];
    if (bits < '5' || bits > '8') return false;
    if (std::string_view("NEOMS").find(parity) == std::string_view::npos) return false;
    if (stop != '1' && stop != '2') return false;
    // Digits become numbers and the parity letter is upper case by now: "7e1" gives 7, 'E', 1.
    frame = {bits - '0', parity, stop - '0'};
    return true;
}

bool IsTcpPort(std::string_view port) {
    if (port.size() < kTcpPrefix.size()) return false;
    for (std::size_t i = 0; i < kTcpPrefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(port[i])) != kTcpPrefix[i]) return false;
    }
    return true;
}

bool ParseTcpAddress(std::string_view port, TcpAddress& address) {
    if (!IsTcpPort(port)) return false;
    std::string_view rest = port.substr(kTcpPrefix.size());
    std::string_view host;
    std::size_t colon;
    // Brackets let a host contain colons: in "[::1]:4001" the closing bracket is at 4, so the host
    // is "::1" and the port text starts after the colon at 5.
    if (!rest.empty() && rest[0] == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos || close + 1 >= rest.size() || rest[close + 1] != ':') return false;
        host = rest.substr(1, close - 1);
        colon = close + 1;
        for (const char c : host) {
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
        }
    } else {
        // The last colon splits host from port. An IPv6 address without brackets leaves a colon in
        // the host, which the character check then refuses.
        colon = rest.rfind(':');
        if (colon == std::string_view::npos) return false;
        host = rest.substr(0, colon);
        for (const char c : host) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return false;
        }
    }
    std::uint32_t number = 0;
    if (host.empty() || !ParseNumber(rest.substr(colon + 1), number) || number == 0 || number > 65535) return false;
    address.host = std::string(host);
    address.port = static_cast<std::uint16_t>(number);
    return true;
}

std::string ScaleSettingsProblem(const ScaleSettings& s) {
    if (!s.Configured()) return {};
    // Baud and frame are not looked at for a network port, since they matter to a serial line
    // only.
    if (IsTcpPort(s.port)) {
        TcpAddress address;
        if (!ParseTcpAddress(s.port, address)) return kScaleBadAddress;
        return {};
    }
    // A device path: absolute, without spaces or control characters.
    const bool path = s.port[0] == '/' && std::none_of(s.port.begin(), s.port.end(), [](char c) {
                          return static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7f;
                      });
    if (!path) return kScaleBadPort;
    if (!KnownBaud(s.baud)) return kScaleBadBaud;
    SerialFrame frame;
    if (!ParseSerialFrame(s.frame, frame)) return kScaleBadFrame;
    return {};
}

ScaleSettings LoadScaleSettings(Program& p) {
    ScaleSettings s;
    IniFileScope address(p.ini, p.shell.settingsPath);
    // The five keys with one check of the file against the disk (it may hold 100,000
    // grades); a batch that only reads writes nothing at its end.
    const IniBatch batch(p.ini.store);
    s.port = ReadValue(p.ini, kKeyScalePort, kSecScale);
    std::uint32_t baud = 0;
    if (ParseNumber(ReadValue(p.ini, kKeyScaleBaud), baud) && KnownBaud(baud)) s.baud = baud;
    SerialFrame frame;
    const std::string frameText = ReadValue(p.ini, kKeyScaleFrame);
    if (ParseSerialFrame(frameText, frame)) {
        // Rebuilt from the parsed parts, so "8n1" in the file compares equal to the default "8N1".
        s.frame = {static_cast<char>('0' + frame.dataBits), frame.parity, static_cast<char>('0' + frame.stopBits)};
    }
    // The result can be ignored: an unknown name leaves the protocol at Auto.
    ParseProtocol(ReadValue(p.ini, kKeyScaleProtocol), s.protocol);
    s.onlyFromScale = ReadValue(p.ini, kKeyScaleOnly) == "1";
    return s;
}

int SaveScaleSettings(Program& p, const ScaleSettings& s) {
    IniFileScope address(p.ini, p.shell.settingsPath);
    // The table below holds bare pointers, so these strings need names that outlive the loop.
    const std::string baud = std::to_string(s.baud);
    const std::string protocol(ProtocolName(s.protocol));
    const struct {
        const char* key;
        const char* value;
    } keys[] = {
        {kKeyScalePort, s.port.c_str()},
        {kKeyScaleBaud, baud.c_str()},
        {kKeyScaleFrame, s.frame.c_str()},
        {kKeyScaleProtocol, protocol.c_str()},
        {kKeyScaleOnly, s.onlyFromScale ? "1" : "0"},
    };
    for (const auto& k : keys) {
        const int error = WriteKey(p.ini, k.key, k.value, kSecScale);
        // Keys written before the failure stay written; the later ones are not attempted.
        if (error != 0) {
            TellWriteError(p, error);
            return error;
        }
    }
    return 0;
}
