/*
 * Reads, writes and catches up the register's seal through the INI layer, whose text buffer
 * carries each value read. A seal counts as present only when both its hash and its count were
 * read. Catching up uses the same read and write, so without a store it does nothing.
 */
#include "register/register_seal.h"

#include "platform/profile.h"
#include "resources/settings.h"
#include "storage/ini_access.h"

ChainSeal ReadSeal(const RegisterSealStore& store) {
    ChainSeal seal;
    if (!store.ini) return seal;
    IniAccess& ini = *store.ini;
    const IniFileScope address(ini, store.settingsPath);
    bool have = ReadSetting(ini, kSetRegHash) != 0 && ParseHex(ini.TextBuffer, seal.hash);
    if (have) have = ReadSetting(ini, kSetRegCount) != 0;
    if (have) seal.count = ParseDecimal(ini.TextBuffer);
    seal.present = have;
    return seal;
}

int WriteSeal(const RegisterSealStore& store, std::int64_t count, const EntryHash& hash) {
    if (!store.ini) return 0;
    IniAccess& ini = *store.ini;
    const int lastError = ini.lastError;
    int failed = 0;
    {
        const IniFileScope address(ini, store.settingsPath);
        if (ini.store) ini.store->BeginBatch();
        failed = WriteSetting(ini, kSetRegHash, HexOf(hash).c_str());
        const int second = WriteSetting(ini, kSetRegCount, std::to_string(count).c_str());
        // The first failure is the one returned; the count is still written and the batch still
        // ended after it.
        if (failed == 0) failed = second;
        if (ini.store) {
            const int ended = ini.store->EndBatch();
            if (failed == 0) failed = ended;
        }
    }
    // The caller's error state is put back, so a failure here shows in the return value alone.
    ini.lastError = lastError;
    return failed;
}

void CatchUpSeal(const RegisterSealStore& store, std::int64_t last, const EntryHash& lastHash,
                 const std::function<bool(std::int64_t seq, EntryHash* hash)>& storedHash) {
    const ChainSeal seal = ReadSeal(store);
    // With last = 8 only a seal at 7 goes on; one further behind, or already at 8, is left as it
    // is.
    if (!seal.present || seal.count != last - 1) return;
    EntryHash behind{};
    // Written as one, or as hash then count by an earlier version.
    if (seal.hash == lastHash || (storedHash(seal.count, &behind) && seal.hash == behind) ||
        (seal.count == 0 && seal.hash == EntryHash{}))
        WriteSeal(store, last, lastHash);
}
