#include "register/open_register.h"

#include <unistd.h>

#include "platform/cp1251_utf8.h"
#include "platform/folder.h"
#include "register/pg_numbers.h"
#include "register/pg_register.h"
#include "register/sqlite_register.h"
#include "resources/ini_names.h"
#include "resources/register_texts.h"
#include "storage/ini_access.h"

namespace {

// The shared register on the server: a station's name from Station=, or the computer's.
void OpenShared(const RegisterPlace& place, const std::string& server, std::string station, const std::string& keptPath,
                int blockSize, const RegisterSealStore& seal, RegisterCreate create, OpenedRegister& out) {
    if (station.empty()) {
        char host[256] = {};
        if (::gethostname(host, sizeof host - 1) == 0) station = host;
    }
    PgError failure;
    // The program (which opens its register to make it on the first entry) goes on
    // without the server and connects when it is back; the command line asks once.
    auto reg = PgRegister::Open(server, station, seal, &failure, &out.error, create == RegisterCreate::OnFirstEntry);
    if (!reg) return;
    // The program keeps acts numbered from its block in skravel.db while the server is away.
    if (create == RegisterCreate::OnFirstEntry) reg->KeepOfflineIn(keptPath, blockSize);
    out.result = failure.kind == PgFailure::None ? RegisterOpen::Opened : RegisterOpen::Unreachable;
    out.numbers = std::make_unique<PgNumbers>(*reg, place.clock, place.callAway);
    out.reg = std::move(reg);
}

}  // namespace

OpenedRegister OpenRegister(const RegisterPlace& place, RegisterCreate create) {
    OpenedRegister out;
    const std::string& dir = place.folder;
    const std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    RegisterSealStore seal;
    seal.ini = place.ini;
    seal.settingsPath = FileInFolder(dir, kSettingsFileName);
    std::string server = place.server, station;
    int blockSize = 10;
    if (place.ini) {
        const IniFileScope address(*place.ini, seal.settingsPath);
        if (server.empty()) server = Utf8From1251(ReadValue(*place.ini, kKeyRegServer, kSecRegister));
        station = Utf8From1251(ReadValue(*place.ini, kKeyRegStation, kSecRegister));
        if (ReadKey(*place.ini, kKeyRegBlockSize, kSecRegister) != 0) blockSize = ParseDecimal(place.ini->TextBuffer);
    }
    if (!server.empty()) {
        OpenShared(place, server, station, prefix + kRegisterFileName, blockSize, seal, create, out);
        return out;
    }
    out.reg = SqliteRegister::Open(prefix + kRegisterFileName, create, seal, &out.result, &out.error);
    return out;
}
