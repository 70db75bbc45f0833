#pragma once
// "skravel register ..." without a display, in the current directory (or the one of
// --dir FOLDER, given anywhere among the words):
//   export --from YYYY-MM-DD --to YYYY-MM-DD [--output FILE]   CSV of the table rows
//   summary --from YYYY-MM-DD --to YYYY-MM-DD                  totals as text
//   verify [--code N:CODE]                                     the seals of every entry (first: entry N has CODE)
//   import [--allow-same-number] FILE...                       act files not yet kept
//   annul --entry N --reason TEXT                              act entry N annulled
// An option's value may also follow an '=' (--from=2026-01-01).
// Exit codes: 0 done (verify: intact); 1 verify found a broken entry, or import
// skipped a file, or import or annul could not write the register's seal after its
// entry; 2 a wrong argument (an act that cannot be annulled too), a missing or
// damaged register, or an output that could not be written. Messages are Russian, UTF-8.
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/save_file.h"
#include "program/act_register.h"

struct IniAccess;

// args are the words after "register"; dir holds skravel.db and skravel.prm.
int RunRegisterCommand(const std::vector<std::string>& args, const std::string& dir, std::ostream& out,
                       std::ostream& err);

// The CSV of the acts of the filter: a header line, then one line per table row
// (number, date, supplier, contract, vehicle, grade, gross, tare, contamination,
// net); UTF-8 with a byte-order mark, ';' between fields, CRLF line ends, fields
// quoted as RFC 4180 when they hold ';', '"', CR or LF. False when the register
// could not be read to the end. With `weightSources` (a scale is configured) a last
// column "Источник веса" says where each row's weights came from. The last column,
// "Состояние", says whether the act is in force or annulled.
// A field that begins with '=', '+', '-', '@', a tab or a CR gets a leading apostrophe,
// so that a spreadsheet shows it as the text it is, never as a formula.
bool WriteRegisterCsv(ActRegister& reg, const RegisterFilter& filter, std::ostream& out, bool weightSources = false);
// The CSV saved to path through the save facility as it is read (never whole in
// memory). 0 or the errno value of the failed save; *readFailed when the register
// could not be read to the end (the file is then not replaced).
int SaveRegisterCsv(ActRegister& reg, const RegisterFilter& filter, const std::string& path, const SaveOptions& options,
                    bool* readFailed, bool weightSources = false);

// The totals of a summary as lines of text (UTF-8); with `weightSources`, the acts
// with weights typed by hand too; ending with the register's state `anchor`
// (RegisterAnchor) when it is given.
std::string SummaryText(const RegisterFilter& filter, const RegisterSummary& summary, bool weightSources = false,
                        const std::string& anchor = {});
// The register's state as paper keeps it: the number of entries and the control code
// of the last one; empty for an empty register.
std::string RegisterAnchor(ActRegister& reg);

// An entry and its control code as a summary or an act's copy gives them, "N:CODE"
// ("3:1a2b-3c4d-5e6f-7a8b"; spaces or a comma may stand for the colon, the code may be
// in either letter case, with or without its dashes, a closing full stop allowed):
// the entry and the code as ControlCodeOf gives it; false when the text is not that.
bool ParseEntryCode(const std::string& text, std::int64_t* entry, std::string* code);
// Whether the register still holds entry `entry` with that code, in words (UTF-8).
std::string EntryCodeVerdict(ActRegister& reg, std::int64_t entry, const std::string& code, bool* held);
// The check of the whole register in words (UTF-8), as verify gives it; derived data
// that differs from the entries is made again. *exit: 0 intact, 1 something found, 2
// the register could not be read.
std::string CheckVerdict(ActRegister& reg, int* exit);

// A scale is configured in the settings file `ini` addresses: the register's
// outputs then say where the weights came from.
bool ScaleConfiguredIn(IniAccess& ini);

// Parses YYYY-MM-DD (a real calendar day) into YYYYMMDD; 0 when it is not one.
RegisterDay ParseIsoDay(const std::string& text);
