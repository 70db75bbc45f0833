/*
 * Hands out act numbers from ShellState::nextActNumber and keeps the next one in the settings
 * file. Load has to run before Recover, which compares the register's unsealed number with the
 * loaded one. Take wraps the caller's record and the write of the new number in one batch of the
 * store.
 */
#include "program/settings_numbers.h"

#include "platform/profile.h"
#include "program/act_register.h"
#include "program/program.h"
#include "resources/settings.h"
#include "storage/ini_access.h"

std::uint32_t SettingsNumbers::Peek() const { return p_.shell.nextActNumber; }

bool SettingsNumbers::Set(std::uint32_t number) {
    if (number == 0) return false;
    p_.shell.nextActNumber = number;
    return true;
}

void SettingsNumbers::Load() {
    const IniFileScope address(p_.ini, p_.shell.settingsPath);
    p_.shell.nextActNumber = kSetNmb.start;
    ReadSettingNumber(p_.ini, kSetNmb, p_.shell.nextActNumber);
}

void SettingsNumbers::Recover(ActRegister& reg) {
    // After 4294967295 the next number would wrap to 0, which Set refuses, so nothing is moved
    // then.
    const std::uint32_t taken = reg.UnsealedPreparedNumber();
    // Never below what the file holds: only a number the file missed is gone past.
    if (taken != 0 && taken + 1 != 0 && taken + 1 > Peek()) Set(taken + 1);
}

int SettingsNumbers::Save() {
    const IniFileScope address(p_.ini, p_.shell.settingsPath);
    return WriteSetting(p_.ini, kSetNmb, FormatDecimal(p_.ini, p_.shell.nextActNumber));
}

ActNumbers::Taken SettingsNumbers::Take(const std::function<bool(std::uint32_t number)>& record) {
    ShellState& s = p_.shell;
    Taken out;
    out.number = s.nextActNumber;
    ProfileStore* store = p_.ini.store;
    if (store) store->BeginBatch();
    record(out.number);
    ++s.nextActNumber;
    {
        const IniFileScope address(p_.ini, s.settingsPath);
        out.saveError = WriteSetting(p_.ini, kSetNmb, FormatDecimal(p_.ini, s.nextActNumber));
    }
    // The first failure is the one returned: the batch's error counts only when writing the number
    // gave none.
    if (store) {
        const int error = store->EndBatch();
        if (out.saveError == 0) out.saveError = error;
    }
    return out;
}
