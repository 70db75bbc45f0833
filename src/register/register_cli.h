#pragma once
// "skravel register ..." without a display, in the current directory:
//   export --from YYYY-MM-DD --to YYYY-MM-DD [--output FILE]   CSV of the table rows
//   summary --from YYYY-MM-DD --to YYYY-MM-DD                  totals as text
//   verify                                                     the seals of every entry
//   import FILE...                                             act files not yet kept
// Exit codes: 0 done (verify: intact); 1 verify found a broken entry, or import
// skipped a file; 2 a wrong argument, or a missing or damaged register.
// Messages are Russian, UTF-8.
#include <iosfwd>
#include <string>
#include <vector>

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
// column "Источник веса" says where each row's weights came from.
bool WriteRegisterCsv(ActRegister& reg, const RegisterFilter& filter, std::ostream& out, bool weightSources = false);

// The totals of a summary as lines of text (UTF-8); with `weightSources`, the acts
// with weights typed by hand too.
std::string SummaryText(const RegisterFilter& filter, const RegisterSummary& summary, bool weightSources = false);

// A scale is configured in the settings file `ini` addresses: the register's
// outputs then say where the weights came from.
bool ScaleConfiguredIn(IniAccess& ini);

// Parses YYYY-MM-DD (a real calendar day) into YYYYMMDD; 0 when it is not one.
RegisterDay ParseIsoDay(const std::string& text);
