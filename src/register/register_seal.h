#pragma once
// The register's seal in the settings file, section [Register]: the count of
// entries and the hash of the last one, so that a removed tail shows. Every backend
// keeps it the same way.
#include <cstdint>
#include <functional>
#include <string>

#include "register/entry_chain.h"

struct IniAccess;

// Where the seal is kept: the settings file through the INI layer.
struct RegisterSealStore {
    IniAccess* ini = nullptr;  // none: no seal is written or checked
    std::string settingsPath;
};

// The seal as the file holds it (not present when it holds none, or no store).
ChainSeal ReadSeal(const RegisterSealStore& store);
// Count and hash in one replacement of the settings file (or with the batch the
// caller has open, whose end reports its own failure): they always agree. Returns 0
// or the errno of a replacement that failed; the seal is then behind, and the next
// entry brings it up.
int WriteSeal(const RegisterSealStore& store, std::int64_t count, const EntryHash& hash);

// A run that ended between an entry and its seal left the seal one entry behind;
// it is brought up to the last entry (`last`, `lastHash`) before the next one, so
// that the register is never more than one entry ahead of its seal, however many
// runs end that way. `storedHash` gives the hash kept with an entry.
void CatchUpSeal(const RegisterSealStore& store, std::int64_t last, const EntryHash& lastHash,
                 const std::function<bool(std::int64_t seq, EntryHash* hash)>& storedHash);
