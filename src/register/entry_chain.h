#pragma once
// The hash chain every register backend keeps, whatever it stores the entries in:
// the canonical bytes of an entry, its SHA-256 seal over the previous seal, and the
// check of a whole chain against the seal kept beside it in the settings file.
#include <cstdint>
#include <functional>
#include <string>

#include "program/act_register.h"
#include "register/register_entry.h"

// The bytes the seal covers: every field of the entry in a fixed order (the station
// last, when the entry names one).
std::string CanonicalBytes(const RegisterEntry& entry);
// The canonical bytes into `out` (its room reused: no allocation per entry).
void CanonicalBytesInto(const RegisterEntry& entry, std::string& out);
// SHA-256 over the previous entry's seal (zeros for the first) and the canonical bytes;
// the second form makes the bytes in `buffer`.
EntryHash SealOf(const EntryHash& previous, const RegisterEntry& entry);
EntryHash SealOf(const EntryHash& previous, const RegisterEntry& entry, std::string& buffer);
std::string HexOf(const EntryHash& hash);
// The first 64 bits of a hash as a person copies them: four groups of four hex
// digits, "1a2b-3c4d-5e6f-7a8b".
std::string ControlCode(const EntryHash& hash);
// 64 lower-case hex digits back into a hash; false when they are not that.
bool ParseHex(const std::string& text, EntryHash& out);

// The seal kept beside the register: count C and the hash of entry C.
struct ChainSeal {
    bool present = false;
    std::int64_t count = 0;
    EntryHash hash{};
};

// One entry after the other in order of seq, with the seal stored with it.
enum class WalkStep : std::uint8_t { Entry, End, Failed };
using EntryWalk = std::function<WalkStep(RegisterEntry& entry, EntryHash& stored)>;

// Verify's verdict over the entries `next` gives, in order, and the kept seal.
// Unreadable when the walk failed (the backend keeps the reason).
RegisterCheck CheckChain(const EntryWalk& next, const ChainSeal& seal);
