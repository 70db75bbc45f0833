#include "program/program_writes.h"

#include "platform/ui.h"
#include "program/program.h"
#include "resources/settings.h"
#include "resources/shell_texts.h"
#include "storage/ini_access.h"

namespace {

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void ReportWriteError(Program& p, int error) {
    if (error == 0 || p.shell.writeErrorShown) return;
    p.shell.writeErrorShown = true;
    TellWriteError(p, error);
}

void TellWriteError(Program& p, int error) {
    if (error == 0) return;
    // The base name is plain ASCII, so it stands unchanged in a Windows-1251 caption;
    // the directory is the one the program was started in.
    const std::string caption = kWriteFailedCaption + BaseName(p.ini.currentFile);
    if (p.platform.ui) p.platform.ui->ShowSystemError(error, caption);
}

int WriteSettingChecked(Program& p, const Setting& setting, const char* value) {
    return WriteKeyChecked(p, setting.key, value, setting.section);
}

int WriteKeyChecked(Program& p, const char* key, const char* value, const char* section) {
    const int error = WriteKey(p.ini, key, value, section);
    ReportWriteError(p, error);
    return error;
}
