#pragma once
// "skravel register server-init CONNINFO [--station-role NAME]": makes (or brings up
// to date) the shared register on a PostgreSQL server and the role the stations log
// in as. CONNINFO is a libpq connection string of an administrator (a role that may
// create schemas and roles); its password comes from ~/.pgpass, PGPASSFILE or a
// service file. Exit codes: 0 done (also when nothing needed doing), 2 a wrong
// argument or a failure. Messages are Russian, UTF-8.
#include <iosfwd>
#include <string>
#include <vector>

// args are the words after "register", beginning with "server-init".
int RunServerInit(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
