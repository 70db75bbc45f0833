// ParseDecimal / FormatDecimal: the text is parsed as far as its leading digits go,
// modulo 2^32; formatting gives the canonical digits back, and parsing them again
// gives the same value.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "storage/ini_access.h"

namespace {

// A broken invariant names its line and stops the run.
void RoundTrip(IniAccess& ini, std::uint32_t value) {
    const std::string text = FormatDecimal(ini, value);
    Check(!text.empty() && text.size() <= 10);
    Check(text == "0" || text[0] != '0');
    for (char c : text) Check(c >= '0' && c <= '9');
    Check(text == std::to_string(value));
    Check(ParseDecimal(text.c_str()) == value);
    // The result ends exactly at the end of the shared buffer.
    Check(ini.NumberBuffer[sizeof ini.NumberBuffer - 1] == '\0');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);  // NUL ends it early
    const std::uint32_t value = ParseDecimal(text.c_str());

    // Reference: the leading digits, modulo 2^32.
    std::uint64_t expected = 0;
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        expected = (expected * 10 + static_cast<std::uint64_t>(text[digits] - '0')) & 0xFFFFFFFFu;
        ++digits;
    }
    Check(value == expected);

    IniAccess ini;
    RoundTrip(ini, value);
    // Canonical digits without wrap-around come back unchanged.
    const std::string prefix = text.substr(0, digits);
    if (!prefix.empty() && (prefix == "0" || prefix[0] != '0') &&
        (prefix.size() < 10 || (prefix.size() == 10 && prefix <= "4294967295")))
        Check(FormatDecimal(ini, value) == prefix);

    if (size >= 4) {
        std::uint32_t raw;
        std::memcpy(&raw, data, 4);
        RoundTrip(ini, raw);
    }
    return 0;
}
