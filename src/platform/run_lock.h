#pragma once
// The exclusive lock that one run of the program holds on its folder: flock on a
// lock file beside the settings file. The settings file itself cannot carry it: it
// is replaced by a rename at every write, and a lock stays with the old file. The
// lock file holds nothing and is never removed (removing it would let a run that
// opened it just before lock a file that nobody else sees); the Windows version
// does not look at it.
#include <string>

class RunLock {
public:
    enum class State {
        kHeld,         // this run holds the lock
        kBusy,         // another live run holds it
        kUnavailable,  // the folder offers no lock (read-only without a lock file, no locking)
    };

    RunLock() = default;
    ~RunLock();
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    // Opens (creating it when it can) the lock file at path and takes the lock
    // without waiting.
    State Take(const std::string& path);
    // Lets the lock go (the end of the process does it too).
    void Release();
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
