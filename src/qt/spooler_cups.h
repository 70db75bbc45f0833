#pragma once
// The spooler on libcups: the queues of the CUPS server that libcups is set to
// (CUPS_SERVER, client.conf or the local default), reached with short timeouts so
// that a missing or silent server never holds the program for seconds.
#include "print/spooler.h"

class CupsSpooler final : public Spooler {
public:
    // connectMs: how long a connection may take; answerMs: how long the listing may
    // wait for the server's answer.
    explicit CupsSpooler(int connectMs = 250, int answerMs = 400);

    ListStatus ListQueues(std::vector<SpoolerQueue>& queues) override;
    std::unique_ptr<SpoolerPrinter> Open(const std::string& name, std::string& error) override;

private:
    int connectMs_;
    int answerMs_;
};
