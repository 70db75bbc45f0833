/*
 * Runs the register's commands from the words of a command line, writing results to one stream and
 * complaints to another, and returns the exit code. RunRegisterCommand takes the folder and the
 * server out of the words and hands the rest to one handler per command. A handler checks its
 * options before it opens the register, so a wrong argument touches no data. The functions after
 * the unnamed namespace build the CSV, the summary and the verdicts from whatever ActRegister they
 * are given.
 */
#include "register/register_cli.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <streambuf>
#include <string_view>

#include "act/weight_sources.h"
#include "platform/clock.h"
#include "platform/cp1251.h"
#include "platform/cp1251_utf8.h"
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

// A field as a spreadsheet shows it: quoted as RFC 4180 when it holds ';', '"', CR or
// LF, and one that a spreadsheet would take for a formula (it begins with '=', '+',
// '-', '@', a tab or a CR) marked as text by a leading apostrophe.
std::string CsvField(const std::string& text) {
    // The apostrophe goes in before the quoting test, so it ends up inside the quotes: =A;B
    // becomes "'=A;B", while -5 becomes '-5 with no quotes.
    const bool formula = !text.empty() && std::strchr("=+-@\t\r", text[0]) != nullptr;
    const std::string field = formula ? "'" + text : text;
    if (field.find_first_of(";\"\r\n") == std::string::npos) return field;
    std::string out = "\"";
    for (const char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// The words after the command: options with a value ("--name VALUE" or
// "--name=VALUE"), flags, and, where the command takes them, files.
struct Options {
    // Keys keep their dashes ("--from"). A repeated option keeps its last value.
    std::map<std::string, std::string> values;
    std::set<std::string> flags;
    std::vector<std::string> files;
};

// Starts at index 1, since args[0] is the command, and sorts each word into values, flags or
// files. The first word that fits nowhere is reported and ends the parse with o partly filled, so
// callers must give up on false.
bool ParseOptions(const std::vector<std::string>& args, std::initializer_list<std::string_view> valued,
                  std::initializer_list<std::string_view> flags, bool files, Options& o, std::ostream& err) {
    const auto known = [](std::initializer_list<std::string_view> names, std::string_view name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    bool onlyFiles = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Tested before the options, so that after "--" even a word with a leading dash is a file.
        // A lone "-" counts as a file name too.
        if (files && (onlyFiles || a.empty() || a[0] != '-' || a == "-")) {
            o.files.push_back(a);
            continue;
        }
        if (files && a == "--") {
            onlyFiles = true;
            continue;
        }
        // Only the first '=' splits, so a value may hold more of them: --reason=a=b gives --reason
        // and a=b. Without one, substr(0, npos) is the whole word.
        const std::size_t eq = a.find('=');
        const std::string name = a.substr(0, eq);
        // A separate value is taken whatever it looks like, even with a leading dash. An option
        // that is the last word and has no '=' fails this test and is reported as a bad argument,
        // so args[++i] stays in range.
        if (known(valued, name) && (eq != std::string::npos || i + 1 < args.size())) {
            o.values[name] = eq != std::string::npos ? a.substr(eq + 1) : args[++i];
            continue;
        }
        if (eq == std::string::npos && known(flags, name)) {
            o.flags.insert(name);
            continue;
        }
        err << FillText(kCliBadArgument, {a}) << '\n' << kCliUsage;
        return false;
    }
    return true;
}

// The period of --from and --to, both needed; false after telling what is wrong.
bool ParsePeriod(const Options& o, RegisterFilter& filter, std::ostream& err) {
    const auto from = o.values.find("--from"), to = o.values.find("--to");
    if (from == o.values.end() || to == o.values.end()) {
        err << kCliUsage;
        return false;
    }
    // Each pair ties an option's text to the filter field it fills, so both days go through the
    // same check. ParseIsoDay gives 0 for text that is not a day, a value no real day has.
    for (const auto& [value, day] :
         {std::pair{&from->second, &filter.fromDay}, std::pair{&to->second, &filter.toDay}}) {
        *day = ParseIsoDay(*value);
        if (*day == 0) {
            err << FillText(kCliBadDate, {*value}) << '\n';
            return false;
        }
    }
    if (const auto station = o.values.find("--station"); station != o.values.end()) filter.station = station->second;
    // Days are YYYYMMDD numbers, so number order is calendar order: 20260131 is less than
    // 20260201. Equal days pass.
    if (filter.fromDay > filter.toDay) {
        err << FillText(kCliReversedPeriod, {from->second, to->second}) << '\n';
        return false;
    }
    return true;
}

// Where the command works: the folder of skravel.prm (and skravel.db), and a shared
// register's connection string given with --server (in place of [Register] Server=).
struct CliPlace {
    std::string dir;
    // Empty when --server was not given; RunRegisterCommand refuses an empty value, so the two
    // cannot be confused.
    std::string server;
};

// The register of the place with the settings file that keeps its seal.
struct CliRegister {
    // The order matters: members are destroyed from last to first, so the register goes while the
    // settings it was opened with still exist. ini points at store in the same object, so a filled
    // CliRegister must not be copied or moved.
    ProfileStore store;
    IniAccess ini;
    std::unique_ptr<ActRegister> reg;
};

// Sets up the settings first, as RegisterPlace carries a pointer to o.ini, then calls the overload
// that takes a RegisterPlace. On failure the reason goes to err and o.reg is null.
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

// The command's code, unless what it wrote to `out` did not get there.
int Written(std::ostream& out, std::ostream& err, int code) {
    // Cleared so that an old errno from other work is not reported as the cause. If the stream
    // fails without setting it, EIO stands in.
    errno = 0;
    if (out.flush()) return code;
    // The command's own code is dropped here: a verify that found the register intact still ends
    // with 2 if its verdict was lost.
    err << FillText(kCliPrintFailed, {SystemErrorText(errno != 0 ? errno : EIO)}) << '\n';
    return kExitUsage;
}

// An output stream that hands what is written to a save in pieces of 64 KiB, keeping
// the first failure of the save.
class SaveSink final : public std::streambuf {
public:
    // Keeps a reference to write, so the sink must not outlive it.
    explicit SaveSink(const SaveWriter& write) : write_(write) { setp(buffer_, buffer_ + sizeof buffer_); }
    int Error() const { return error_; }
    // Hands the pending bytes to the save and empties the buffer whether or not that worked. After
    // the first failure nothing more is written: later bytes are dropped, error_ keeps its value
    // and each call returns -1, which turns the stream bad.
    int sync() override {
        if (error_ == 0 && pptr() != pbase())
            error_ = write_(std::string_view(pbase(), static_cast<std::size_t>(pptr() - pbase())));
        setp(buffer_, buffer_ + sizeof buffer_);
        return error_ == 0 ? 0 : -1;
    }

protected:
    // Gets the character that no longer fits. The full buffer goes out first, so sputc then finds
    // room and does not come back here. A c of eof carries no character, and not_eof turns it into
    // a value that does not read as failure.
    int_type overflow(int_type c) override {
        if (sync() != 0) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) sputc(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }

private:
    const SaveWriter& write_;
    char buffer_[1 << 16];
    int error_ = 0;
};

int Export(const std::vector<std::string>& args, const CliPlace& dir, std::ostream& out, std::ostream& err) {
    Options o;
    RegisterFilter filter;
    if (!ParseOptions(args, {"--from", "--to", "--output", "--station"}, {}, false, o, err) ||
        !ParsePeriod(o, filter, err))
        return kExitUsage;
    const auto output = o.values.find("--output");
    // Checked before the register is opened, so that an export cannot be pointed at a file
    // IsProgramFile counts as the program's own.
    if (output != o.values.end() && IsProgramFile(dir.dir, output->second)) {
        err << FillText(kCliOwnFile, {output->second}) << '\n';
        return kExitUsage;
    }
    CliRegister r;
    if (!OpenRegister(dir, RegisterCreate::Never, r, err)) return kExitUsage;
    if (output == o.values.end()) {
        if (!WriteRegisterCsv(*r.reg, filter, out, ScaleConfiguredIn(r.ini))) {
            // WriteRegisterCsv gives false for a failed read and also when the stream went bad.
            // The stream is looked at first, so that a full disk is not reported as an unreadable
            // register.
            if (!out) return Written(out, err, kExitUsage);
            err << FillText(kCliReadFailed, {r.reg->LastError()}) << '\n';
            return kExitUsage;
        }
        return Written(out, err, kExitOk);
    }
    bool readFailed = false;
    const int failed =
        SaveRegisterCsv(*r.reg, filter, output->second, r.store.saveOptions(), &readFailed, ScaleConfiguredIn(r.ini));
    // Asked before failed: a broken read makes the save's source return EIO, which would otherwise
    // be reported as trouble with the output file.
    if (readFailed) {
        err << FillText(kCliReadFailed, {r.reg->LastError()}) << '\n';
        return kExitUsage;
    }
    if (failed != 0) {
        err << FillText(kCliOutputFailed, {output->second, SystemErrorText(failed)}) << '\n';
        return kExitUsage;
    }
    return kExitOk;
}

int Summary(const std::vector<std::string>& args, const CliPlace& dir, std::ostream& out, std::ostream& err) {
    Options o;
    RegisterFilter filter;
    if (!ParseOptions(args, {"--from", "--to", "--station"}, {}, false, o, err) || !ParsePeriod(o, filter, err))
        return kExitUsage;
    CliRegister r;
    if (!OpenRegister(dir, RegisterCreate::Never, r, err)) return kExitUsage;
    // The anchor describes the whole register, not only the period and station of the filter.
    out << SummaryText(filter, r.reg->Summarize(filter), ScaleConfiguredIn(r.ini), RegisterAnchor(*r.reg));
    return Written(out, err, kExitOk);
}

int Verify(const std::vector<std::string>& args, const CliPlace& dir, std::ostream& out, std::ostream& err) {
    Options o;
    if (!ParseOptions(args, {"--code"}, {}, false, o, err)) return kExitUsage;
    // --code N:CODE, as a summary or an act's copy gives it.
    std::int64_t codeEntry = 0;
    std::string given;
    // ParseEntryCode refuses entry 0, so past this test codeEntry is 0 exactly when --code was not
    // given.
    if (const auto code = o.values.find("--code");
        code != o.values.end() && !ParseEntryCode(code->second, &codeEntry, &given)) {
        err << FillText(kCliBadArgument, {code->second}) << '\n' << kCliUsage;
        return kExitUsage;
    }
    CliRegister r;
    if (!OpenRegister(dir, RegisterCreate::Never, r, err)) return kExitUsage;
    if (codeEntry != 0) {
        bool held = false;
        out << EntryCodeVerdict(*r.reg, codeEntry, given, &held) << '\n';
        // A code that does not match ends the command at once. One that matches is followed by the
        // check of the whole register, since it speaks for one entry only.
        if (!held) return Written(out, err, kExitFound);
    }
    int code = kExitFound;
    const std::string verdict = CheckVerdict(*r.reg, &code);
    (code == kExitUsage ? err : out) << verdict << '\n';
    return Written(out, err, code);
}

int Import(const std::vector<std::string>& args, const CliPlace& dir, std::ostream& out, std::ostream& err) {
    Options o;
    if (!ParseOptions(args, {}, {"--allow-same-number"}, true, o, err)) return kExitUsage;
    if (o.files.empty()) {
        err << kCliUsage;
        return kExitUsage;
    }
    CliRegister r;
    // Import alone passes RegisterCreate::Now; the other commands here pass Never, as they have
    // nothing to work on without an existing register.
    if (!OpenRegister(dir, RegisterCreate::Now, r, err)) return kExitUsage;
    const bool sameNumber = o.flags.count("--allow-same-number") != 0;
    SystemClock clock;
    int code = kExitOk;
    bool numberSkipped = false;
    for (const std::string& path : o.files) {
        std::string message;
        // The callback gives the same --allow-same-number answer for whichever act it is asked
        // about. A file that fails does not stop the loop; its message is told and the next one is
        // tried.
        const ActImportResult result =
            ImportActFile(*r.reg, path, path, clock.Now(), &message, [&](const RegisterAct&) { return sameNumber; });
        // Added, but with its seal not written or found not to agree: told, and not 0.
        const bool skipped = result != ActImportResult::Added && result != ActImportResult::Known;
        (skipped ? err : out) << message << '\n';
        // Not reset by later files, so one skipped file among many makes the whole run end with 1.
        if (skipped) code = kExitFound;
        numberSkipped = numberSkipped || result == ActImportResult::SameNumber;
    }
    if (numberSkipped) err << kCliSameNumberHint << '\n';
    return Written(out, err, code);
}

// annul --entry N --reason TEXT: act entry N annulled, as "Аннулировать акт" does.
int Annul(const std::vector<std::string>& args, const CliPlace& dir, std::ostream& out, std::ostream& err) {
    Options o;
    if (!ParseOptions(args, {"--entry", "--reason"}, {}, false, o, err)) return kExitUsage;
    const auto entryText = o.values.find("--entry"), reasonText = o.values.find("--reason");
    const std::int64_t entry = entryText == o.values.end() ? 0 : std::atoll(entryText->second.c_str());
    // Comparing with to_string(entry) accepts just the plain decimal form: atoll reads 12 from
    // "12abc" and "012", but neither equals "12". entry is above 0 only if --entry was found, so
    // entryText is not dereferenced at the end of the map. A reason of spaces alone is refused
    // like a missing one.
    if (entry <= 0 || entryText->second != std::to_string(entry) || reasonText == o.values.end() ||
        reasonText->second.find_first_not_of(' ') == std::string::npos) {
        err << kCliUsage;
        return kExitUsage;
    }
    CliRegister r;
    if (!OpenRegister(dir, RegisterCreate::Never, r, err)) return kExitUsage;
    RegisterAct act;
    SystemClock clock;
    if (!r.reg->AnnulAct(entry, reasonText->second, clock.Now())) {
        err << r.reg->LastError() << '\n';
        return kExitUsage;
    }
    // The command is given the entry's number, while the message also names the act's own number,
    // so the act is fetched for it.
    r.reg->Fetch(entry, &act, nullptr);
    out << FillText(kCliAnnulled, {std::to_string(act.number), std::to_string(entry)}) << '\n';
    // Annulled, but with its seal not written or found not to agree: told, and not 0.
    if (const std::string notice = r.reg->TakeNotice(); !notice.empty()) {
        err << notice << '\n';
        return Written(out, err, kExitFound);
    }
    return Written(out, err, kExitOk);
}

// A name as Russian order sorts it: in Windows-1251 (where а..я run in the alphabet's
// order), letter case folded and ё read as е.
std::string SortKey(const std::string& utf8) {
    // The key is for comparing only: it holds Windows-1251 bytes, and different names can share
    // one, as Ёлка and елка do. Callers break such ties with the original text.
    std::string key = Cp1251FromUtf8(utf8);
    for (char& c : key) {
        const unsigned char f = FoldCase1251(static_cast<unsigned char>(c));
        // In Windows-1251 ё is 0xB8, outside the run а..я at 0xE0 to 0xFF, so it is moved onto е
        // at 0xE5.
        c = static_cast<char>(f == 0xB8 ? 0xE5 : f);
    }
    return key;
}

// Grades in natural order: runs of digits compare as numbers (1А, 3А, 5А, 12А).
bool NaturalLess(const std::string& a, const std::string& b) {
    const std::string x = SortKey(a), y = SortKey(b);
    std::size_t i = 0, j = 0;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    while (i < x.size() && j < y.size()) {
        if (digit(x[i]) && digit(y[j])) {
            std::size_t ei = i, ej = j;
            while (ei < x.size() && digit(x[ei])) ++ei;
            while (ej < y.size() && digit(y[ej])) ++ej;
            // Digit runs compare by value without conversion, so a long one cannot overflow:
            // leading zeros go, then the longer run is the larger number, and equal lengths
            // compare as text. For 5А and 12А, "5" is shorter than "12", so 5А comes first. One
            // digit is kept, so 0 and 00 are equal.
            std::string_view nx(x.data() + i, ei - i), ny(y.data() + j, ej - j);
            while (nx.size() > 1 && nx[0] == '0') nx.remove_prefix(1);
            while (ny.size() > 1 && ny[0] == '0') ny.remove_prefix(1);
            if (nx.size() != ny.size()) return nx.size() < ny.size();
            if (nx != ny) return nx < ny;
            i = ei;
            j = ej;
            continue;
        }
        // char may be signed, and a Cyrillic byte such as 0xE0 would then be negative and sort
        // before digits and Latin letters.
        const auto cx = static_cast<unsigned char>(x[i]), cy = static_cast<unsigned char>(y[j]);
        if (cx != cy) return cx < cy;
        ++i;
        ++j;
    }
    // At least one name is used up here, so the one with less left comes first: 3 before 3А. Names
    // equal by these rules, such as 03А and 3А, fall back to their bytes, which keeps the order
    // strict.
    if (x.size() - i != y.size() - j) return x.size() - i < y.size() - j;
    return a < b;
}

// Compares whole keys byte by byte, with no number rule as in NaturalLess, so "База 10" comes
// before "База 2".
bool RussianLess(const std::string& a, const std::string& b) {
    const std::string x = SortKey(a), y = SortKey(b);
    const auto ux = [](const std::string& s) {
        return std::basic_string_view<unsigned char>(reinterpret_cast<const unsigned char*>(s.data()), s.size());
    };
    if (x != y) return ux(x) < ux(y);
    return a < b;
}

// A station closed: the numbers left in its block recorded on the server as unused.
int GiveUpBlock(const CliPlace& dir, std::ostream& out, std::ostream& err) {
    CliRegister o;
    if (!OpenRegister(dir, RegisterCreate::Never, o, err)) return kExitUsage;
    // GiveUpBlock belongs to PgRegister, so the cast doubles as the test for a shared register.
    auto* shared = dynamic_cast<PgRegister*>(o.reg.get());
    if (!shared) {
        err << kSharedNoBlock << '\n';
        return kExitUsage;
    }
    const int given = shared->GiveUpBlock("блок номеров станции отдан");
    // A negative count is the sign of failure; 0 is a valid answer and is reported as such.
    if (given < 0) {
        err << shared->LastError() << '\n';
        return kExitFound;
    }
    out << FillText(kSharedBlockGivenUp, {std::to_string(given)}) << '\n';
    return kExitOk;
}

}  // namespace

// Reads year, month and day at the fixed offsets 0, 5 and 8, so each needs its full number of
// digits: 2026-3-5 is refused. 2024-02-29 gives 20240229, and 2026-02-29 gives 0.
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
    // The month is checked before DaysInMonth is called, as that function indexes a table with it.
    if (year < 1 || month < 1 || month > 12 || day < 1 ||
        day > static_cast<unsigned>(DaysInMonth(static_cast<int>(year), static_cast<int>(month))))
        return 0;
    return year * 10000 + month * 100 + day;
}

// A port written in the settings is the whole test; the scale itself is not tried.
bool ScaleConfiguredIn(IniAccess& ini) { return !ReadValue(ini, kKeyScalePort, kSecScale).empty(); }

int SaveRegisterCsv(ActRegister& reg, const RegisterFilter& filter, const std::string& path, const SaveOptions& options,
                    bool* readFailed, bool weightSources) {
    *readFailed = false;
    return SaveFileFrom(
        path,
        [&](const SaveWriter& write) {
            SaveSink sink(write);
            std::ostream stream(&sink);
            const bool read = WriteRegisterCsv(reg, filter, stream, weightSources);
            // Pushes out the last partial piece. The sink does not do so when destroyed, so the
            // end of the CSV would be lost.
            stream.flush();
            // The sink is asked first, as a failed write also makes WriteRegisterCsv return false.
            // Without a write error, false means the register could not be read, and EIO reports
            // that to SaveFileFrom.
            if (sink.Error() != 0) return sink.Error();
            *readFailed = !read;
            return read ? 0 : EIO;
        },
        options);
}

bool WriteRegisterCsv(ActRegister& reg, const RegisterFilter& filter, std::ostream& out, bool weightSources) {
    // A shared register's acts name their station in a column; with a scale configured
    // the last column says where each row's weights came from.
    const bool shared = reg.Shared();
    // The optional columns stand here in the order the rows write them: station, weight source,
    // status. Change both places together.
    out << "\xEF\xBB\xBF" << kCliCsvHeader << (shared ? std::string(";") + kSharedCsvStation : std::string());
    if (weightSources) out << ';' << kCsvWeightSourceHeader;
    out << ';' << kCsvStatusHeader << "\r\n";
    // Kept outside the callback and reused from act to act, which is why it must be cleared for an
    // act without recorded sources.
    std::vector<RowOrigins> origins;
    return reg.ForEach(filter, [&](const RegisterAct& a) {
        // The act's own fields are repeated on each of its rows; an act without rows leaves no
        // line.
        const std::string head = std::to_string(a.number) + ';' + DayText(a.day) + ';' +
                                 CsvField(ActTimeText(a.dateText)) + ';' + CsvField(a.supplier) + ';' +
                                 CsvField(a.contract) + ';' + CsvField(a.vehicle) + ';';
        const std::string station = shared ? ';' + CsvField(a.station) : std::string();
        // Weights of an act not prepared with their sources recorded were typed by hand.
        if (a.kind != RegisterEntryKind::Prepared || !ParseWeightSources(a.detail, origins)) origins.clear();
        for (std::size_t i = 0; i < a.rows.size(); ++i) {
            const RegisterRow& r = a.rows[i];
            out << head << CsvField(r.grade) << ';' << r.gross << ';' << r.tare << ';' << r.contamination << ';'
                << r.net << station;
            // A row beyond the recorded origins gets a default RowOrigins, so a short or cleared
            // list is not read past its end.
            if (weightSources) out << ';' << RowOriginText(i < origins.size() ? origins[i] : RowOrigins{});
            out << ';' << (a.annulled ? kCsvStatusAnnulled : kCsvStatusValid) << "\r\n";
        }
        return static_cast<bool>(out);
    });
}

// Moves one index through blanks, number, separator, hex digits, full stop and blanks, after which
// nothing may be left. "3, 1A2B3C4D5E6F7A8B." gives entry 3 and 1a2b-3c4d-5e6f-7a8b. The outputs
// are set only on success.
bool ParseEntryCode(const std::string& text, std::int64_t* entry, std::string* code) {
    std::size_t i = 0;
    const auto skip = [&](const char* chars) {
        const std::size_t from = i;
        while (i < text.size() && std::strchr(chars, text[i]) != nullptr) ++i;
        return i > from;
    };
    skip(" ");
    std::int64_t n = 0;
    const std::size_t digits = i;
    // The bound keeps n from overflowing: at most one more digit is added to a value below 2^50. A
    // longer number leaves a digit where the separator must be, so the text is refused.
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && n < (std::int64_t{1} << 50))
        n = n * 10 + (text[i++] - '0');
    if (i == digits || n == 0 || !skip(" :,")) return false;
    std::string hex;
    for (; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (std::isxdigit(c)) {
            hex += static_cast<char>(std::tolower(c));
        } else if (c != '-' && c != ' ') {
            break;
        }
    }
    skip(".");
    skip(" ");
    // hex holds no dashes or spaces, so 16 counts digits alone, however the text grouped them.
    if (i != text.size() || hex.size() != 16) return false;
    *entry = n;
    *code = hex.substr(0, 4) + '-' + hex.substr(4, 4) + '-' + hex.substr(8, 4) + '-' + hex.substr(12, 4);
    return true;
}

std::string EntryCodeVerdict(ActRegister& reg, std::int64_t entry, const std::string& code, bool* held) {
    // An empty code does not count as held, whatever was asked for.
    const std::string kept = reg.ControlCodeOf(entry);
    *held = !kept.empty() && kept == code;
    // An entry past the end gets its own message with the count. A negative count is not taken as
    // a length, and the plain "not held" text is used.
    if (const std::int64_t count = reg.EntryCount(); kept.empty() && count >= 0 && entry > count)
        return FillText(kCliCodeNoEntry, {std::to_string(entry), std::to_string(count)});
    return FillText(*held ? kCliCodeHeld : kCliCodeNotHeld, {std::to_string(entry), code});
}

// Starts from kExitFound, so a case sets the code only where it differs. This is more than a read:
// DerivedChanged rebuilds the derived data, and still gives 1, as a difference was found.
std::string CheckVerdict(ActRegister& reg, int* exit) {
    const RegisterCheck c = reg.Verify();
    const std::string n = std::to_string(c.entry);
    *exit = kExitFound;
    switch (c.result) {
    case RegisterCheck::Result::Intact: *exit = kExitOk; return FillText(kCliIntact, {std::to_string(c.count)});
    case RegisterCheck::Result::Changed: return FillText(kCliChanged, {n});
    case RegisterCheck::Result::Removed: return FillText(kCliRemoved, {n});
    case RegisterCheck::Result::Inserted: return FillText(kCliInserted, {n});
    case RegisterCheck::Result::TailRemoved: return FillText(kCliTailRemoved, {n});
    case RegisterCheck::Result::Mismatch: return FillText(kCliMismatch, {n, c.detail});
    case RegisterCheck::Result::Damaged: return FillText(kCliDamaged, {c.detail});
    case RegisterCheck::Result::RowsPlanted: return FillText(kCliRowsPlanted, {n});
    case RegisterCheck::Result::DerivedChanged: {
        std::string text = FillText(kCliDerivedChanged, {c.entry != 0 ? c.detail + " (запись " + n + ")" : c.detail});
        // Made again from the entries, so that lists, sums and exports are right again.
        if (reg.RebuildDerived()) text += std::string("\n") + kCliDerivedRebuilt;
        return text;
    }
    case RegisterCheck::Result::SealBehind: return FillText(kCliSealBehind, {n, std::to_string(c.count)});
    case RegisterCheck::Result::Unreadable: break;
    }
    *exit = kExitUsage;
    return FillText(kCliUnreadable, {std::to_string(c.count)}) + ' ' + reg.LastError();
}

std::string RegisterAnchor(ActRegister& reg) {
    const std::int64_t count = reg.EntryCount();
    // An empty register is not asked for a code. If no code can be had the anchor is empty too,
    // and SummaryText leaves its line out.
    const std::string code = count > 0 ? reg.ControlCodeOf(count) : std::string();
    return code.empty() ? std::string() : FillText(kCliAnchor, {std::to_string(count), code});
}

std::string SummaryText(const RegisterFilter& filter, const RegisterSummary& summary, bool weightSources,
                        const std::string& anchor) {
    // Grades in natural order, suppliers by Russian rules, whatever order the backend gives.
    RegisterSummary s = summary;
    // Sorts the copy, so the caller's summary keeps its order; stations stay as they came.
    std::stable_sort(s.grades.begin(), s.grades.end(),
                     [](const RegisterTotal& a, const RegisterTotal& b) { return NaturalLess(a.name, b.name); });
    std::stable_sort(s.suppliers.begin(), s.suppliers.end(),
                     [](const RegisterTotal& a, const RegisterTotal& b) { return RussianLess(a.name, b.name); });
    std::ostringstream out;
    out << FillText(kCliSummaryPeriod, {DayText(filter.fromDay), DayText(filter.toDay)}) << '\n';
    if (!filter.station.empty()) out << FillText(kSharedSummaryStation, {filter.station}) << '\n';
    out << FillText(kCliSummaryTotal, {std::to_string(s.acts), std::to_string(s.net)}) << '\n';
    if (weightSources) out << FillText(kSummaryTypedActs, {std::to_string(s.typedActs)}) << '\n';
    if (s.annulledActs != 0) out << FillText(kCliSummaryAnnulled, {std::to_string(s.annulledActs)}) << '\n';
    out << '\n' << kCliSummaryGrades << '\n';
    for (const RegisterTotal& t : s.grades) {
        out << FillText(kCliSummaryLine, {t.name, std::to_string(t.acts), std::to_string(t.net)}) << '\n';
    }
    out << '\n' << kCliSummarySuppliers << '\n';
    for (const RegisterTotal& t : s.suppliers) {
        out << FillText(kCliSummaryLine, {t.name, std::to_string(t.acts), std::to_string(t.net)}) << '\n';
    }
    // Stations get a heading only when there are some; grades and suppliers have theirs even when
    // empty.
    if (!s.stations.empty()) out << '\n' << kSharedSummaryStations << '\n';
    for (const RegisterTotal& t : s.stations) {
        out << FillText(kCliSummaryLine, {t.name, std::to_string(t.acts), std::to_string(t.net)}) << '\n';
    }
    if (!anchor.empty()) out << '\n' << anchor << '\n';
    return out.str();
}

int RunRegisterCommand(const std::vector<std::string>& args, const std::string& dir, std::ostream& out,
                       std::ostream& err) {
    if (args.empty()) {
        err << kCliUsage;
        return kExitUsage;
    }
    // Taken before the loop below, so server-init gets its words as typed and the folder check
    // does not apply to it.
    if (args[0] == "server-init") return RunServerInit(args, out, err);
    // --dir FOLDER (or --dir=FOLDER), anywhere: the register of that folder; --server
    // CONNINFO after the command: the shared register on that server.
    std::vector<std::string> words;
    CliPlace place{dir, {}};
    // Pulls --dir and --server out, so that handlers see only their own options. If one is
    // repeated, the last wins.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--dir" && i + 1 < args.size()) {
            place.dir = args[++i];
        } else if (args[i].rfind("--dir=", 0) == 0) {
            place.dir = args[i].substr(6);
        } else if (i > 0 && args[i] == "--server" && i + 1 < args.size()) {
            place.server = args[++i];
            // An empty value would look like no --server at all and could lead to a different
            // register, so it is refused.
            if (place.server.empty()) {
                err << FillText(kCliBadArgument, {args[i]}) << '\n' << kCliUsage;
                return kExitUsage;
            }
        } else {
            words.push_back(args[i]);
        }
    }
    if (words.empty()) {
        err << kCliUsage;
        return kExitUsage;
    }
    struct stat st;
    // A mistyped --dir stops here, before a command opens or creates a register in it.
    if (place.dir.empty() || ::stat(place.dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        err << FillText(kCliNoFolder, {place.dir}) << '\n';
        return kExitUsage;
    }
    const std::string& command = words[0];
    if (command == "export") return Export(words, place, out, err);
    if (command == "summary") return Summary(words, place, out, err);
    if (command == "verify") return Verify(words, place, out, err);
    if (command == "import") return Import(words, place, out, err);
    if (command == "annul") return Annul(words, place, out, err);
    // Takes no options, so any further word makes it fall through to the bad-argument message.
    if (command == "give-up-block" && words.size() == 1) return GiveUpBlock(place, out, err);
    err << FillText(kCliBadArgument, {command}) << '\n' << kCliUsage;
    return kExitUsage;
}
