#pragma once
// A private CUPS daemon for the printing tests: its own directory, unix socket,
// configuration and file-output queues. The system's CUPS is never touched.
#include <sys/types.h>

#include <string>
#include <vector>

class CupsServer {
public:
    CupsServer() = default;
    ~CupsServer();
    CupsServer(const CupsServer&) = delete;
    CupsServer& operator=(const CupsServer&) = delete;

    // Starts cupsd under `dir` (which must be short enough for a socket path and
    // reachable by the lp user); false with a reason when it cannot run. `seeded`:
    // raw queues the daemon knows from the start. exportEnv: point this process's
    // libcups at the daemon (Export).
    bool Start(const std::string& dir, std::string& reason, const std::vector<std::string>& seeded = {},
               bool exportEnv = true);
    void Stop();
    bool Running() const { return pid_ > 0; }

    const std::string& Socket() const { return socket_; }
    const std::string& Dir() const { return dir_; }
    // The file a queue writes its jobs to.
    std::string OutputOf(const std::string& queue) const { return dir_ + "/out/" + queue; }

    // Sets CUPS_SERVER and CUPS_SERVERROOT of this process (and of the tools it runs).
    void Export() const;

    // Queues writing PDF files through the test PPD.
    bool AddQueue(const std::string& name);
    // The same with a PPD of its own (the queue's driver, resolution and so on).
    bool AddQueue(const std::string& name, const std::string& ppd);
    bool RemoveQueue(const std::string& name);
    // Leaves exactly these queues, added in this order.
    bool SetQueues(const std::vector<std::string>& names);
    bool Reject(const std::string& name);  // not accepting jobs
    bool Pause(const std::string& name);   // accepting, not printing
    std::vector<std::string> Queues() const;

    // Waits until the queue has no unfinished job and its output file is not empty;
    // false after timeoutMs.
    bool WaitForOutput(const std::string& queue, int timeoutMs) const;

private:
    // Runs a CUPS command-line tool against this daemon, in the C locale (its answers
    // are read as text).
    int Tool(const std::string& command, std::string* out = nullptr) const;

    pid_t pid_ = -1;
    std::string dir_, socket_, ppd_;
    std::vector<std::string> queues_;
};
