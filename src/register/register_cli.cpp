#include "register/register_cli.h"

#include <cerrno>
#include <cstring>
#include <ostream>
#include <sstream>

#include "act/weight_sources.h"
#include "platform/clock.h"
#include "platform/folder.h"
#include "platform/profile.h"
#include "platform/save_file.h"
#include "register/act_import.h"
#include "register/open_register.h"
#include "register/pg_register.h"
#include "register/register_entry.h"
#include "register/server_cli.h"
#include "register/text_utf8.h"
#include "resources/ini_names.h"
#include "resources/register_texts.h"
#include "resources/server_texts.h"
#include "resources/scale_texts.h"
#include "resources/system_error_texts.h"
#include "storage/ini_access.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFound = 1;
constexpr int kExitUsage = 2;

std::string CsvField(const std::string& text) {
    if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// The period options; false after telling what is wrong.
bool ParsePeriod(const std::vector<std::string>& args, std::size_t from, RegisterFilter& filter, std::string* output,
                 std::ostream& err) {
    bool haveFrom = false, haveTo = false;
    for (std::size_t i = from; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool isOutput = output != nullptr && a == "--output";
        if ((a == "--from" || a == "--to" || a == "--station" || isOutput) && i + 1 < args.size()) {
            const std::string& value = args[++i];
            if (isOutput) {
                *output = value;
                continue;
            }
            if (a == "--station") {
                filter.station = value;
                continue;
            }
            const RegisterDay day = ParseIsoDay(value);
            if (day == 0) {
                err << FillText(kCliBadDate, {value}) << '\n';
                return false;
            }
            (a == "--from" ? filter.fromDay : filter.toDay) = day;
            (a == "--from" ? haveFrom : haveTo) = true;
            continue;
        }
        err << FillText(kCliBadArgument, {a}) << '\n' << kCliUsage;
        return false;
    }
    if (!haveFrom || !haveTo) {
        err << kCliUsage;
        return false;
    }
    return true;
}

// Where the command works: the folder of skravel.prm (and skravel.db), and a shared
// register's connection string given with --server (in place of [Register] Server=).
struct CliPlace {
    std::string dir;
    std::string server;
};

// The register of the place with the settings file that keeps its seal.
struct CliRegister {
    ProfileStore store;
    IniAccess ini;
    std::unique_ptr<ActRegister> reg;
};

bool OpenRegister(const CliPlace& where, RegisterCreate create, CliRegister& o, std::ostream& err) {
    o.ini.store = &o.store;
    o.ini.currentFile = FileInFolder(where.dir, kSettingsFileName);
    RegisterPlace place;
    place.folder = where.dir;
    place.ini = &o.ini;
    place.server = where.server;
    OpenedRegister opened = OpenRegister(place, create);
    o.reg = std::move(opened.reg);
    if (!o.reg) {
        err << opened.error << '\n';
        return false;
    }
    return true;
}

int Export(const std::vector<std::string>& args, const CliPlace& dir, std::ostream& out, std::ostream& err) {
    RegisterFilter filter;
    std::string output;
    if (!ParsePeriod(args, 1, filter, &output, err)) return kExitUsage;
    CliRegister o;
    if (!OpenRegister(dir, RegisterCreate::Never, o, err)) return kExitUsage;
    // A file is put in place whole by the save facility, as the window's export is:
    // a failed or killed export never leaves half a file.
    std::ostringstream file;
    std::ostream& target = output.empty() ? out : file;
    if (!WriteRegisterCsv(*o.reg, filter, target, ScaleConfiguredIn(o.ini))) {
        err << FillText(kCliReadFailed, {o.reg->LastError()}) << '\n';
        return kExitUsage;
    }
    int failed = 0;
    if (!output.empty()) {
        failed = SaveFile(output, file.view(), o.store.saveOptions());
    } else if (!out.flush()) {
        failed = errno != 0 ? errno : EIO;
    }
    if (failed != 0) {
        err << FillText(kCliOutputFailed, {output.empty() ? "-" : output, SystemErrorText(failed)}) << '\n';
        return kExitUsage;
    }
    return kExitOk;
}

int Summary(const std::vector<std::string>& args, const CliPlace& dir, std::ostream& out, std::ostream& err) {
    RegisterFilter filter;
    if (!ParsePeriod(args, 1, filter, nullptr, err)) return kExitUsage;
    CliRegister o;
    if (!OpenRegister(dir, RegisterCreate::Never, o, err)) return kExitUsage;
    out << SummaryText(filter, o.reg->Summarize(filter), ScaleConfiguredIn(o.ini));
    return kExitOk;
}

int Verify(const std::vector<std::string>& args, const CliPlace& dir, std::ostream& out, std::ostream& err) {
    if (args.size() != 1) {
        err << FillText(kCliBadArgument, {args[1]}) << '\n' << kCliUsage;
        return kExitUsage;
    }
    CliRegister o;
    if (!OpenRegister(dir, RegisterCreate::Never, o, err)) return kExitUsage;
    const RegisterCheck c = o.reg->Verify();
    const std::string n = std::to_string(c.entry);
    switch (c.result) {
    case RegisterCheck::Result::Intact: out << FillText(kCliIntact, {std::to_string(c.count)}) << '\n'; return kExitOk;
    case RegisterCheck::Result::Changed: out << FillText(kCliChanged, {n}) << '\n'; return kExitFound;
    case RegisterCheck::Result::Removed: out << FillText(kCliRemoved, {n}) << '\n'; return kExitFound;
    case RegisterCheck::Result::Inserted: out << FillText(kCliInserted, {n}) << '\n'; return kExitFound;
    case RegisterCheck::Result::TailRemoved: out << FillText(kCliTailRemoved, {n}) << '\n'; return kExitFound;
    case RegisterCheck::Result::Unreadable:
        err << FillText(kCliUnreadable, {std::to_string(c.count)}) << ' ' << o.reg->LastError() << '\n';
        return kExitUsage;
    }
    return kExitUsage;
}

int Import(const std::vector<std::string>& args, const CliPlace& dir, std::ostream& out, std::ostream& err) {
    if (args.size() < 2) {
        err << kCliUsage;
        return kExitUsage;
    }
    CliRegister o;
    if (!OpenRegister(dir, RegisterCreate::Now, o, err)) return kExitUsage;
    SystemClock clock;
    int code = kExitOk;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& path = args[i];
        std::string message;
        const ActImportResult result = ImportActFile(*o.reg, path, path, clock.Now(), &message);
        const bool skipped = result == ActImportResult::BadFile || result == ActImportResult::Failed;
        (skipped ? err : out) << message << '\n';
        if (skipped) code = kExitFound;
    }
    return code;
}

// A station closed: the numbers left in its block recorded on the server as unused.
int GiveUpBlock(const CliPlace& dir, std::ostream& out, std::ostream& err) {
    CliRegister o;
    if (!OpenRegister(dir, RegisterCreate::Never, o, err)) return kExitUsage;
    auto* shared = dynamic_cast<PgRegister*>(o.reg.get());
    if (!shared) {
        err << kSharedNoBlock << '\n';
        return kExitUsage;
    }
    const int given = shared->GiveUpBlock("блок номеров станции отдан");
    if (given < 0) {
        err << shared->LastError() << '\n';
        return kExitFound;
    }
    out << FillText(kSharedBlockGivenUp, {std::to_string(given)}) << '\n';
    return kExitOk;
}

}  // namespace

RegisterDay ParseIsoDay(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return 0;
    unsigned v[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < lengths[k]; ++i) {
            const char c = text[static_cast<std::size_t>(starts[k] + i)];
            if (c < '0' || c > '9') return 0;
            v[k] = v[k] * 10 + static_cast<unsigned>(c - '0');
        }
    }
    const unsigned year = v[0], month = v[1], day = v[2];
    if (year < 1 || month < 1 || month > 12 || day < 1 ||
        day > static_cast<unsigned>(DaysInMonth(static_cast<int>(year), static_cast<int>(month))))
        return 0;
    return year * 10000 + month * 100 + day;
}

bool ScaleConfiguredIn(IniAccess& ini) { return !ReadValue(ini, kKeyScalePort, kSecScale).empty(); }

bool WriteRegisterCsv(ActRegister& reg, const RegisterFilter& filter, std::ostream& out, bool weightSources) {
    // A shared register's acts name their station in a column; with a scale configured
    // the last column says where each row's weights came from.
    const bool shared = reg.Shared();
    out << "\xEF\xBB\xBF" << kCliCsvHeader << (shared ? std::string(";") + kSharedCsvStation : std::string());
    if (weightSources) out << ';' << kCsvWeightSourceHeader;
    out << "\r\n";
    std::vector<RowOrigins> origins;
    return reg.ForEach(filter, [&](const RegisterAct& a) {
        const std::string head = std::to_string(a.number) + ';' + DayText(a.day) + ';' + CsvField(a.supplier) + ';' +
                                 CsvField(a.contract) + ';' + CsvField(a.vehicle) + ';';
        const std::string station = shared ? ';' + CsvField(a.station) : std::string();
        // Weights of an act not prepared with their sources recorded were typed by hand.
        if (a.kind != RegisterEntryKind::Prepared || !ParseWeightSources(a.detail, origins)) origins.clear();
        for (std::size_t i = 0; i < a.rows.size(); ++i) {
            const RegisterRow& r = a.rows[i];
            out << head << CsvField(r.grade) << ';' << r.gross << ';' << r.tare << ';' << r.contamination << ';'
                << r.net << station;
            if (weightSources) out << ';' << RowOriginText(i < origins.size() ? origins[i] : RowOrigins{});
            out << "\r\n";
        }
        return static_cast<bool>(out);
    });
}

std::string SummaryText(const RegisterFilter& filter, const RegisterSummary& s, bool weightSources) {
    std::ostringstream out;
    out << FillText(kCliSummaryPeriod, {DayText(filter.fromDay), DayText(filter.toDay)}) << '\n';
    if (!filter.station.empty()) out << FillText(kSharedSummaryStation, {filter.station}) << '\n';
    out << FillText(kCliSummaryTotal, {std::to_string(s.acts), std::to_string(s.net)}) << '\n';
    if (weightSources) out << FillText(kSummaryTypedActs, {std::to_string(s.typedActs)}) << '\n';
    out << '\n' << kCliSummaryGrades << '\n';
    for (const RegisterTotal& t : s.grades) {
        out << FillText(kCliSummaryLine, {t.name, std::to_string(t.acts), std::to_string(t.net)}) << '\n';
    }
    out << '\n' << kCliSummarySuppliers << '\n';
    for (const RegisterTotal& t : s.suppliers) {
        out << FillText(kCliSummaryLine, {t.name, std::to_string(t.acts), std::to_string(t.net)}) << '\n';
    }
    if (!s.stations.empty()) out << '\n' << kSharedSummaryStations << '\n';
    for (const RegisterTotal& t : s.stations) {
        out << FillText(kCliSummaryLine, {t.name, std::to_string(t.acts), std::to_string(t.net)}) << '\n';
    }
    return out.str();
}

int RunRegisterCommand(const std::vector<std::string>& args, const std::string& dir, std::ostream& out,
                       std::ostream& err) {
    if (args.empty()) {
        err << kCliUsage;
        return kExitUsage;
    }
    const std::string& command = args[0];
    if (command == "server-init") return RunServerInit(args, out, err);
    // --server CONNINFO, anywhere after the command: the shared register on that server.
    CliPlace place{dir, {}};
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0 && args[i] == "--server" && i + 1 < args.size()) {
            place.server = args[++i];
            if (place.server.empty()) {
                err << FillText(kCliBadArgument, {args[i]}) << '\n' << kCliUsage;
                return kExitUsage;
            }
            continue;
        }
        rest.push_back(args[i]);
    }
    if (command == "export") return Export(rest, place, out, err);
    if (command == "summary") return Summary(rest, place, out, err);
    if (command == "verify") return Verify(rest, place, out, err);
    if (command == "import") return Import(rest, place, out, err);
    if (command == "give-up-block" && rest.size() == 1) return GiveUpBlock(place, out, err);
    err << FillText(kCliBadArgument, {command}) << '\n' << kCliUsage;
    return kExitUsage;
}
