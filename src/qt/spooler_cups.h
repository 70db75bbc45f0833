#pragma once
// The spooler on libcups: the queues of the CUPS server that libcups is set to
// (CUPS_SERVER, client.conf or the local default). Every call makes a connection of
// its own with short timeouts, so that a missing or silent server never holds the
// program for seconds.
#include <string>

#include "print/spooler.h"

class CupsSpooler final : public Spooler {
public:
    // connectMs: how long a connection may take; answerMs: how long any one wait for
    // the server's answer may take.
    explicit CupsSpooler(int connectMs = 250, int answerMs = 750);

    // The server to reach ("/path/to/socket", "host" or "host:port") instead of the one
    // libcups of the calling thread is set to; empty: that one again.
    void SetServer(const std::string& server);

    ListStatus ListQueues(std::vector<SpoolerQueue>& queues) override;
    std::unique_ptr<SpoolerPrinter> Open(const std::string& name, std::string& error) override;

    struct Where {
        std::string host;
        int port = 0;
        int connectMs = 0, answerMs = 0;
    };

private:
    Where Target() const;

    int connectMs_;
    int answerMs_;
    std::string host_;  // empty: libcups' own server of the calling thread
    int port_ = 0;
};
