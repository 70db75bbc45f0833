/*
 * Builds register entries and turns act images, days and moments into the forms the register keeps
 * and shows. RecordEntry gives an entry its kind, moment, number, day and detail, and
 * EntryFromImage fills in what the act itself says. Days are YYYYMMDD numbers with 0 for none, and
 * moments are text that MomentText writes and MomentShown rearranges. The functions share no
 * state.
 */
#include "register/register_entry.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "act/act_image.h"
#include "platform/clock.h"
#include "register/text_utf8.h"
#include "resources/act_date_texts.h"
#include "resources/register_texts.h"

// The other kinds built below, a first weighing, a closing and an annulment, are entries without
// an act image.
bool IsActKind(RegisterEntryKind kind) {
    return kind == RegisterEntryKind::Prepared || kind == RegisterEntryKind::RestoredFromFile ||
           kind == RegisterEntryKind::Imported;
}

RegisterEntry RecordEntry(RegisterEntryKind kind, const ActImage& image, const LocalDateTime& moment,
                          const std::string& detail) {
    RegisterEntry e;
    e.kind = kind;
    e.moment = MomentText(moment);
    const ActRecord act = DecodeAct(image);
    e.number = act.number;
    // A restored or imported act keeps the day of its own date text; if that cannot be read, the
    // day stays 0 and the moment's day is used. DayFromDateText needs this raw Windows-1251 text,
    // not the UTF-8 of EntryFromImage.
    if (kind == RegisterEntryKind::RestoredFromFile || kind == RegisterEntryKind::Imported)
        e.day = DayFromDateText(std::string(act.date.text));
    if (e.day == 0) e.day = DayOf(moment);
    e.detail = detail;
    return e;
}

std::string SearchText(const RegisterEntry& e) {
    std::string s, scratch;
    SearchTextInto(e, s, scratch);
    return s;
}

void SearchTextInto(const RegisterEntry& e, std::string& out, std::string& scratch) {
    char number[16];
    const auto end = std::to_chars(number, number + sizeof number, e.number).ptr;
    // assign drops what out held, so the same two strings can serve many entries.
    out.assign(number, end);
    for (const std::string* t : {&e.supplier, &e.contract, &e.vehicle}) {
        // The separator keeps a search from matching across fields: number 12 and supplier 3А do
        // not read as 123А.
        out += '\x1F';
        AppendFoldedFromUtf8(*t, out, scratch);
    }
}

void EntryFromImage(const ActImage& image, RegisterEntry& entry) {
    const ActRecord act = DecodeAct(image);
    entry.number = act.number;
    entry.dateText = Utf8From1251(act.date.text);
    entry.supplier = Utf8From1251(act.supplier.text);
    entry.contract = Utf8From1251(act.contract.text);
    entry.vehicle = Utf8From1251(act.vehicle.text);
    // Rows are appended below, so an entry used before must lose its old ones.
    entry.rows.clear();
    entry.totalNet = act.totalNet;
    for (std::uint32_t r = 0; r < act.rowCount; ++r) {
        const ActRecordRow& from = act.rows[r];
        RegisterRow row;
        row.grade = Utf8From1251(from.grade.text);
        row.gross = from.gross;
        row.tare = from.tare;
        row.contamination = from.contamination;
        row.net = from.net;
        entry.rows.push_back(std::move(row));
    }
    entry.image = TrimmedImage(image);
}

std::string TrimmedImage(const ActImage& image) {
    // Only trailing zeros go: 41 00 42 00 00 becomes 41 00 42, and an image of zeros becomes an
    // empty string.
    std::size_t n = kActImageSize;
    while (n > 0 && image.bytes[n - 1] == 0) --n;
    return std::string(reinterpret_cast<const char*>(image.bytes), n);
}

ActImage ExpandImage(const std::string& trimmed) {
    ActImage image;
    // Longer text is cut to the image's size. Bytes past a shorter one keep what a default
    // ActImage holds, which must be zeros to undo TrimmedImage.
    std::memcpy(image.bytes, trimmed.data(), trimmed.size() < kActImageSize ? trimmed.size() : kActImageSize);
    return image;
}

bool SameAct(const ActImage& a, const ActImage& b) {
    std::uint32_t freePos = ReadU32(a, kImageFreePos);
    // Bytes from freePos on do not count in the comparison. The value comes from the image itself,
    // so it is cut to the image's size, or memcmp could read past the end.
    if (freePos > kActImageSize) freePos = kActImageSize;
    return std::memcmp(a.bytes, b.bytes, freePos) == 0 && ReadU32(b, kImageFreePos) == ReadU32(a, kImageFreePos);
}

RegisterDay DayFromDateText(const std::string& text) {
    // "<day> <month> <year> г. ..."
    std::size_t i = 0;
    auto number = [&](int maxDigits, unsigned* out) {
        unsigned v = 0;
        int digits = 0;
        // The digit limit keeps v small; a third digit of a day is left where a space is required,
        // and the text is refused.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < maxDigits) {
            v = v * 10 + static_cast<unsigned>(text[i] - '0');
            ++i;
            ++digits;
        }
        *out = v;
        return digits > 0;
    };
    unsigned day = 0, year = 0;
    if (!number(2, &day) || i >= text.size() || text[i] != ' ') return 0;
    ++i;
    unsigned month = 0;
    for (unsigned m = 0; m < 12; ++m) {
        const std::size_t n = std::strlen(kMonthGenitive1251[m]);
        // The space after the name makes sure it is the whole word. "5 марта 2026" matches at m =
        // 2, so the month is 3 and the result 20260305.
        if (text.compare(i, n, kMonthGenitive1251[m]) == 0 && i + n < text.size() && text[i + n] == ' ') {
            month = m + 1;
            i += n + 1;
            break;
        }
    }
    if (month == 0 || !number(4, &year)) return 0;
    if (day < 1 || day > 31 || year < 1) return 0;
    return year * 10000 + month * 100 + day;
}

int ActMinuteOf(const std::string& t) {
    const std::size_t n = t.size();
    const auto digit = [&](std::size_t fromEnd, char highest) {
        return t[n - fromEnd] >= '0' && t[n - fromEnd] <= highest;
    };
    const auto value = [&](std::size_t fromEnd) { return t[n - fromEnd] - '0'; };
    // Works back from the end and looks only at ASCII, so both UTF-8 and Windows-1251 text will
    // do. "(9:05)" gives 9 * 60 + 5 = 545, "(14:30)" gives 870.
    if (n < 6 || t[n - 1] != ')' || !digit(2, '9') || !digit(3, '5') || t[n - 4] != ':' || !digit(5, '9')) return -1;
    const int minutes = value(3) * 10 + value(2);
    if (t[n - 6] == '(') return value(5) * 60 + minutes;
    if (n >= 7 && t[n - 7] == '(' && digit(6, '2')) return (value(6) * 10 + value(5)) * 60 + minutes;
    return -1;
}

std::string ActTimeText(const std::string& dateText) {
    const int minute = ActMinuteOf(dateText);
    if (minute < 0) return {};
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", minute / 60, minute % 60);
    return buffer;
}

RegisterDay DayOf(const LocalDateTime& t) {
    // Keeps the year within four digits and above 0, as a day of 0 stands for none.
    const int year = t.year < 1 ? 1 : t.year > 9999 ? 9999 : t.year;
    return static_cast<RegisterDay>(year * 10000 + t.month * 100 + t.day);
}

std::string DayText(RegisterDay day) {
    char buffer[16];
    // 20260305 splits into 5, 202603 % 100 = 3 and 2026, shown as 05.03.2026.
    std::snprintf(buffer, sizeof buffer, "%02u.%02u.%04u", day % 100, day / 100 % 100, day / 10000);
    return buffer;
}

std::string IsoDayText(RegisterDay day) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02u", day / 10000, day / 100 % 100, day % 100);
    return buffer;
}

int DaysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2024 and 2000 are leap years, 1900 is not. month must be at least 1, or the table index is
    // negative.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[(month - 1) % 12];
}

std::string MomentText(const LocalDateTime& t) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
    return buffer;
}

RegisterEntry WeighingEntry(const RegisterWeighing& w, const LocalDateTime& moment) {
    RegisterEntry e;
    e.kind = RegisterEntryKind::FirstWeighing;
    e.moment = MomentText(moment);
    e.day = DayOf(moment);
    e.vehicle = w.vehicle;
    e.supplier = w.supplier;
    // A weighing borrows fields: detail holds the grade and totalNet the gross weight.
    e.detail = w.grade;
    e.totalNet = w.gross;
    return e;
}

RegisterEntry ClosingEntry(std::int64_t weighing, const std::string& reason, const LocalDateTime& moment) {
    RegisterEntry e;
    e.kind = RegisterEntryKind::WeighingClosed;
    e.moment = MomentText(moment);
    e.day = DayOf(moment);
    // Links to the entry being closed, which is not altered here.
    e.act = weighing;
    e.detail = reason;
    return e;
}

RegisterEntry AnnulmentEntry(const RegisterAct& act, const std::string& reason, const LocalDateTime& moment) {
    // ClosingEntry supplies the moment, day, link and reason; its kind must then be replaced.
    RegisterEntry e = ClosingEntry(act.entry, reason, moment);
    e.kind = RegisterEntryKind::Annulled;
    e.number = act.number;
    return e;
}

std::string AnnulRefusal(bool found, const RegisterAct& act) {
    // An empty text means the annulment may go ahead. found is tested first, as act is not to be
    // relied on without it.
    if (!found) return kRegisterNoSuchAct;
    if (act.annulled) return FillText(kRegisterAlreadyAnnulled, {std::to_string(act.number)});
    return {};
}

void TakeOutOfTotals(RegisterSummary& summary, const std::vector<RegisterAct>& annulled) {
    const auto takeOut = [](std::vector<RegisterTotal>& totals, const std::string& name, std::uint64_t net) {
        auto it = std::find_if(totals.begin(), totals.end(), [&](const RegisterTotal& t) { return t.name == name; });
        if (it == totals.end()) return;
        // The numbers are unsigned, so the subtraction stops at 0 instead of wrapping round.
        it->acts -= std::min<std::uint64_t>(it->acts, 1);
        it->net -= std::min(it->net, net);
        if (it->acts == 0) totals.erase(it);
    };
    for (const RegisterAct& a : annulled) {
        summary.acts -= std::min<std::uint64_t>(summary.acts, 1);
        summary.net -= std::min(summary.net, a.totalNet);
        takeOut(summary.suppliers, a.supplier, a.totalNet);
        // An act counts once per grade however many rows have it, so its rows are summed first: 3А
        // 500, 3А 300 and 5А 200 take one act and 800 from 3А, and one act and 200 from 5А.
        std::vector<std::pair<std::string, std::uint64_t>> grades;
        for (const RegisterRow& r : a.rows) {
            auto it = std::find_if(grades.begin(), grades.end(), [&](const auto& g) { return g.first == r.grade; });
            if (it == grades.end()) grades.emplace_back(r.grade, r.net);
            else it->second += r.net;
        }
        for (const auto& [grade, net] : grades) takeOut(summary.grades, grade, net);
    }
}

std::string MomentShown(const std::string& moment) {
    // Text of another length is returned as it is; 2026-03-05 09:07 becomes 05.03.2026 09:07.
    if (moment.size() != 16) return moment;
    return moment.substr(8, 2) + "." + moment.substr(5, 2) + "." + moment.substr(0, 4) + moment.substr(10);
}

void ReadAnnulment(const std::string& joined, RegisterAct& act) {
    // The first separator divides moment from reason and alone decides: with an empty reason the
    // act is still annulled, without a separator it is not.
    const std::size_t cut = joined.find('\x1F');
    act.annulled = cut != std::string::npos;
    act.annulledMoment = act.annulled ? joined.substr(0, cut) : std::string();
    act.annulReason = act.annulled ? joined.substr(cut + 1) : std::string();
}
