#pragma once
// The scale indicator's settings, section [Scale] of skravel.prm.
#include <cstdint>
#include <string>
#include <string_view>

#include "scale/reading.h"

struct Program;

struct ScaleSettings {
    // A serial device ("/dev/ttyUSB0") or "tcp://HOST:PORT"; empty: no scale.
    std::string port;
    std::uint32_t baud = 9600;
    std::string frame = "8N1";  // data bits, parity (N E O M S), stop bits
    ScaleProtocol protocol = ScaleProtocol::Auto;
    // Weight fields take the scale's weight only (F9), no typing.
    bool onlyFromScale = false;

    bool Configured() const { return !port.empty(); }
    bool operator==(const ScaleSettings&) const = default;
};

struct SerialFrame {
    int dataBits = 8;     // 5..8
    char parity = 'N';    // N E O M S
    int stopBits = 1;     // 1 or 2
};
// "8N1", "7E1", "8n2": false (frame unchanged) for anything else.
bool ParseSerialFrame(std::string_view text, SerialFrame& frame);

// The baud rates offered and accepted.
inline constexpr std::uint32_t kScaleBauds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

struct TcpAddress {
    std::string host;
    std::uint16_t port = 0;
};
// True when `port` names the network ("tcp://..."), whether well formed or not.
bool IsTcpPort(std::string_view port);
// "tcp://HOST:PORT" with a host of letters, digits, '.', '-' (or an IPv6 address in
// brackets) and a port 1..65535.
bool ParseTcpAddress(std::string_view port, TcpAddress& address);

// What is wrong with the settings (UTF-8, for the operator), or empty when they can be used.
std::string ScaleSettingsProblem(const ScaleSettings& s);

// Reads [Scale]; missing or unusable values take their defaults.
ScaleSettings LoadScaleSettings(Program& p);
// Writes [Scale] (an empty port removes the section's keys' effect by writing it empty).
// Returns 0 or the errno of the first failed write; the operator is told of it.
int SaveScaleSettings(Program& p, const ScaleSettings& s);
