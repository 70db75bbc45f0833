#pragma once
// One entry of the register as it is sealed: its fields, the act's fields read
// from an act image, the canonical bytes and the SHA-256 seal over them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "program/act_register.h"

using EntryHash = std::array<unsigned char, 32>;

// Texts in UTF-8, as stored.
struct RegisterEntry {
    std::int64_t seq = 0;
    RegisterEntryKind kind = RegisterEntryKind::Prepared;
    std::string moment;    // local "YYYY-MM-DD HH:MM"
    std::int64_t act = 0;  // the act entry it concerns (itself for an act), 0 = none
    std::uint32_t number = 0;
    RegisterDay day = 0;
    std::string dateText, recipient, supplier, contract, vehicle;
    std::uint64_t totalNet = 0;
    std::string detail;
    std::vector<RegisterRow> rows;
    std::string image;    // the act image without its trailing zero bytes; empty for none
    std::string station;  // the station that wrote it, in a shared register; empty otherwise
};

// Prepared, RestoredFromFile and Imported bring an act in; the other kinds are events.
bool IsActKind(RegisterEntryKind kind);
// The entry of a record before it is numbered: its kind, moment, the act's number,
// its day (a prepared act's is the moment's, another's its date text's) and the
// detail. An act's own fields are added by EntryFromImage.
RegisterEntry RecordEntry(RegisterEntryKind kind, const ActImage& image, const LocalDateTime& moment,
                          const std::string& detail);
// A first weighing's entry (not listed with the acts: vehicle, supplier, the grade as
// detail, the gross as total_net), and the entry that closes one with a reason.
RegisterEntry WeighingEntry(const RegisterWeighing& w, const LocalDateTime& moment);
RegisterEntry ClosingEntry(std::int64_t weighing, const std::string& reason, const LocalDateTime& moment);
// The entry that annuls act `act` (its entry and number) for `reason`.
RegisterEntry AnnulmentEntry(const RegisterAct& act, const std::string& reason, const LocalDateTime& moment);
// Why act `entry` cannot be annulled (UTF-8): not found, or `act` (as found) already
// annulled; empty when it can.
std::string AnnulRefusal(bool found, const RegisterAct& act);
// The annulled acts (supplier, total net, rows) taken out of totals that counted
// them: acts, net, their suppliers' and grades' (each grade once per act).
void TakeOutOfTotals(RegisterSummary& summary, const std::vector<RegisterAct>& annulled);
// An act's annulment as the backends' queries give it, its moment and reason joined
// by 0x1F (empty or none: in force), into the act.
void ReadAnnulment(const std::string& joined, RegisterAct& act);
// An entry's moment "YYYY-MM-DD HH:MM" as the operator reads it, "DD.MM.YYYY HH:MM".
std::string MomentShown(const std::string& moment);
// The folded text the search runs over: number, supplier, contract, vehicle.
std::string SearchText(const RegisterEntry& entry);
// The same into `out`, through `scratch` (both reused: no allocation per entry).
void SearchTextInto(const RegisterEntry& entry, std::string& out, std::string& scratch);

// The act's fields of an image (texts converted to UTF-8); the image's texts are
// read within the block only, so any block can be given.
void EntryFromImage(const ActImage& image, RegisterEntry& entry);
// The image's bytes without the trailing zero bytes of the 746-byte block.
std::string TrimmedImage(const ActImage& image);
// The block back from its trimmed bytes (at most 746 are taken).
ActImage ExpandImage(const std::string& trimmed);
// Whether two images hold the same act: the same bytes up to the first one's freePos.
bool SameAct(const ActImage& a, const ActImage& b);

// The act's date read from its date text ("3 марта 2006 г. (9:05)"), 0 when it is
// not in that form.
RegisterDay DayFromDateText(const std::string& dateText1251);
// The act's time of day from the end of its date text, "(9:05)" or "(17:40)" (the
// first of two hour digits 0 to 2), as minutes after midnight; -1 when the text does
// not end so. The list is ordered by (day, this, entry); kActMinuteSql
// (sqlite_register_impl.h) and the shared register's SQL give the same.
int ActMinuteOf(const std::string& dateText);
// That time as "HH:MM"; empty when the text gives none.
std::string ActTimeText(const std::string& dateText);
RegisterDay DayOf(const LocalDateTime& t);
// A day as the operator reads it, "DD.MM.YYYY", and as file names carry it, "YYYY-MM-DD".
std::string DayText(RegisterDay day);
std::string IsoDayText(RegisterDay day);
// The days of `month` (1..12) in `year`, by the Gregorian rule.
int DaysInMonth(int year, int month);
std::string MomentText(const LocalDateTime& t);
