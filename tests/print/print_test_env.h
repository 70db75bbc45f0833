#pragma once
// What the printing tests share: the private CUPS daemon of the run.
#include <string>

#include "print/cups_server.h"

// The daemon, or null when it could not start (TestCupsSkipReason tells why).
CupsServer* TestCups();
const std::string& TestCupsSkipReason();
// Whether cupsd is installed at all.
bool TestCupsInstalled();
// HOME of the run (saved CUPS options go to HOME/.cups/lpoptions).
std::string TestHome();
// An option of a queue as a client sees it; "<no dest>" when there is no such queue.
std::string QueueOption(const char* queue, const char* name);

// A machine without cupsd skips the CUPS tests; a cupsd that is there and does not
// start fails them.
#define REQUIRE_CUPS()                                                                  \
    do {                                                                                \
        if (!TestCups()) {                                                              \
            if (!TestCupsInstalled()) GTEST_SKIP() << TestCupsSkipReason();             \
            FAIL() << "the private cupsd did not start: " << TestCupsSkipReason();      \
        }                                                                               \
    } while (0)
