// The printing tests: one private CUPS daemon for the whole run, started before the
// first libcups call, with its own HOME so that saved options land in the test's
// directory. Tests that need the daemon skip (with the reason) only when it cannot
// start at all.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <QApplication>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "common/test_util.h"
#include "print/print_test_env.h"

namespace {
CupsServer* gServer = nullptr;
std::string gSkipReason;
testutil::TempDir* gDir = nullptr;
}  // namespace

CupsServer* TestCups() { return gServer; }
const std::string& TestCupsSkipReason() { return gSkipReason; }
bool TestCupsInstalled() { return access("/usr/sbin/cupsd", X_OK) == 0; }
std::string TestHome() { return gDir->path() + "/home"; }

std::string QueueOption(const char* queue, const char* name) {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue, nullptr);
    if (!dest) return "<no dest>";
    const char* v = cupsGetOption(name, dest->num_options, dest->options);
    std::string value = v ? v : "";
    cupsFreeDests(1, dest);
    return value;
}

int main(int argc, char** argv) {
    testutil::TempDir dir;
    gDir = &dir;
    mkdir((dir.path() + "/home").c_str(), 0755);
    mkdir((dir.path() + "/xdg").c_str(), 0700);
    setenv("HOME", (dir.path() + "/home").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (dir.path() + "/xdg").c_str(), 1);
    unsetenv("PRINTER");
    unsetenv("LPDEST");
    mkdir((dir.path() + "/cups").c_str(), 0755);
    CupsServer server;
    if (server.Start(dir.path() + "/cups", gSkipReason)) {
        gServer = &server;
    } else {
        fprintf(stderr, "cupsd cannot start, the CUPS tests fail (skip when not installed): %s\n", gSkipReason.c_str());
        // Point libcups at nothing, so that no test reaches the system's server.
        setenv("CUPS_SERVER", (dir.path() + "/none.sock").c_str(), 1);
        setenv("CUPS_SERVERROOT", (dir.path() + "/cups").c_str(), 1);
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    server.Stop();
    return rc;
}
