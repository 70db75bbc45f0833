#include "register/open_register.h"

#include "platform/folder.h"
#include "register/sqlite_register.h"
#include "resources/ini_names.h"
#include "resources/register_texts.h"

OpenedRegister OpenRegister(const RegisterPlace& place, RegisterCreate create) {
    OpenedRegister out;
    const std::string& dir = place.folder;
    const std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    RegisterSealStore seal;
    seal.ini = place.ini;
    seal.settingsPath = FileInFolder(dir, kSettingsFileName);
    out.reg = SqliteRegister::Open(prefix + kRegisterFileName, create, seal, &out.result, &out.error);
    return out;
}
