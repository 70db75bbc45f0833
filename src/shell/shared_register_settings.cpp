/*
 * Moves the shared register's server, station and block size between the settings file
 * (Windows-1251) and UTF-8 strings, and tries a connection with them. Writing and testing both run
 * the same check first and stop at its message, so unchecked text reaches neither the file nor the
 * server. Reading does not check.
 */
#include "shell/shared_register_settings.h"

#include "platform/profile.h"
#include "program/program.h"
#include "program/program_writes.h"
#include "register/pg_conn.h"
#include "register/pg_register.h"
#include "register/text_utf8.h"
#include "resources/ini_names.h"
#include "resources/server_texts.h"
#include "storage/ini_access.h"

namespace {

// Whether the UTF-8 text survives the settings file's Windows-1251.
bool Fits1251(const std::string& utf8) { return Utf8From1251(Cp1251FromUtf8(utf8)) == utf8; }

}  // namespace

SharedRegisterSettings ReadSharedRegisterSettings(Program& p) {
    SharedRegisterSettings s;
    const IniFileScope address(p.ini, p.shell.settingsPath);
    s.server = Utf8From1251(ReadValue(p.ini, kKeyRegServer, kSecRegister));
    s.station = Utf8From1251(ReadValue(p.ini, kKeyRegStation, kSecRegister));
    // The block size keeps its default when the key gives nothing; otherwise it is held to 1..1000
    // before the cast to int: 0 becomes 1, 5000 becomes 1000.
    if (ReadKey(p.ini, kKeyRegBlockSize, kSecRegister) != 0) {
        const std::uint32_t size = ParseDecimal(p.ini.TextBuffer);
        s.blockSize = size < 1 ? 1 : size > 1000 ? 1000 : static_cast<int>(size);
    }
    return s;
}

std::string CheckSharedRegisterSettings(const SharedRegisterSettings& s) {
    // Each value must fit one line of the settings file and come back from Windows-1251 unchanged.
    if (!Fits1251(s.server) || !Fits1251(s.station) || s.server.find_first_of("\r\n") != std::string::npos ||
        s.station.find_first_of("\r\n") != std::string::npos)
        return kSharedBadText;
    // An empty server is valid, and the station may then be blank too.
    if (s.server.empty()) return {};
    if (!ConnInfoValid(s.server)) return kSharedBadConnInfo;
    if (ConnInfoHasPassword(s.server)) return kSharedPasswordInSettings;
    if (s.station.find_first_not_of(' ') == std::string::npos) return kSharedNoStation;
    return {};
}

bool WriteSharedRegisterSettings(Program& p, const SharedRegisterSettings& s, std::string* error) {
    *error = CheckSharedRegisterSettings(s);
    if (!error->empty()) return false;
    const IniFileScope address(p.ini, p.shell.settingsPath);
    // No return may come between here and EndBatch, or the batch stays open.
    if (p.ini.store) p.ini.store->BeginBatch();
    const std::string server = Cp1251FromUtf8(s.server), station = Cp1251FromUtf8(s.station);
    WriteKey(p.ini, kKeyRegServer, server.c_str(), kSecRegister);
    WriteKey(p.ini, kKeyRegStation, station.c_str(), kSecRegister);
    const int failed = WriteKey(p.ini, kKeyRegBlockSize, std::to_string(s.blockSize).c_str(), kSecRegister);
    const int batch = p.ini.store ? p.ini.store->EndBatch() : 0;
    // The write's own error goes before the batch's.
    const int result = failed != 0 ? failed : batch;
    TellWriteError(p, result);
    return result == 0;
}

bool TestSharedRegister(const SharedRegisterSettings& s, std::string* text) {
    *text = CheckSharedRegisterSettings(s);
    if (!text->empty()) return false;
    // The check lets an empty server pass, but there is nothing to connect to.
    if (s.server.empty()) {
        *text = kSharedNoServerGiven;
        return false;
    }
    PgError failure;
    std::string error;
    auto reg = PgRegister::Open(s.server, s.station, RegisterSealStore{}, &failure, &error);
    if (!reg) {
        *text = error;
        return false;
    }
    const std::int64_t entries = reg->EntryCount();
    // The count alone does not show a failed query, so the failure is asked for before the count
    // is reported.
    if (reg->LastFailure().kind != PgFailure::None) {
        *text = reg->LastError();
        return false;
    }
    *text = FillText(kSharedTestOk, {std::to_string(entries)});
    return true;
}
