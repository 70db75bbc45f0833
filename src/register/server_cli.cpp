/*
 * Parses the command's words, checks the role name, connects as administrator and hands the work
 * to ServerInit, then reports what was done. Each step runs only when the one before it succeeded,
 * so a bad argument or role name is refused before the server is contacted. Results go to out,
 * refusals and failures to err.
 */
#include "register/server_cli.h"

#include <ostream>

#include "register/pg_conn.h"
#include "register/pg_schema.h"
#include "register/text_utf8.h"
#include "resources/register_texts.h"
#include "resources/server_texts.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;

}  // namespace

int RunServerInit(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string conninfo, role = kPgDefaultStationRole;
    bool haveConnInfo = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        // The next word is taken as the name whatever it looks like, and the last name given wins.
        // With no word after it, the option ends in the bad argument message.
        if (args[i] == "--station-role" && i + 1 < args.size()) {
            role = args[++i];
        } else if (!haveConnInfo && args[i].compare(0, 2, "--") != 0) {
            conninfo = args[i];
            haveConnInfo = true;
        } else {
            err << FillText(kCliBadArgument, {args[i]}) << '\n' << kSharedInitUsage;
            return kExitUsage;
        }
    }
    if (!haveConnInfo) {
        err << kSharedInitUsage;
        return kExitUsage;
    }
    if (!ValidRoleName(role)) {
        err << FillText(kSharedInitBadRole, {role}) << '\n';
        return kExitUsage;
    }
    PgConn admin;
    if (!admin.Connect(conninfo)) {
        err << FillText(kSharedInitFailed, {PgFailureText(admin.Error())}) << '\n';
        return kExitUsage;
    }
    ServerInitResult r;
    std::string why;
    if (!ServerInit(admin, role, &r, &why)) {
        err << FillText(kSharedInitFailed, {why}) << '\n';
        return kExitUsage;
    }
    const std::string to = std::to_string(r.toVersion);
    if (!r.changed) {
        out << FillText(kSharedInitUpToDate, {to, role}) << '\n';
        return kExitOk;
    }
    // A starting version of 0 is reported as a creation, any other as a migration from that
    // version.
    if (r.fromVersion == 0) {
        out << FillText(kSharedInitCreated, {to, role}) << '\n';
    } else {
        out << FillText(kSharedInitMigrated, {std::to_string(r.fromVersion), to, role}) << '\n';
    }
    if (r.roleMade) out << FillText(kSharedInitRoleMade, {role}) << '\n';
    return kExitOk;
}
