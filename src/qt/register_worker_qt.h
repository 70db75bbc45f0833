#pragma once
// The register's calls off the user-interface thread: one worker thread owns every
// call to the register while the register window exists. A call is either posted
// (its answer handed to the user-interface thread when it arrives) or waited for in
// an event loop that keeps the windows painted but leaves the user's keys and clicks
// queued, as a call on the user-interface thread would. Either way, an answer that
// takes longer than about a second is shown as awaited (onWaiting).
#include <QObject>
#include <QTimer>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "program/act_register.h"

// Runs `call` on a thread of its own and returns when it has run, with paints, timers
// and posted answers going on meanwhile and the user's keys and clicks queued (the
// program's CallAway: a shared register's number asked for off the window's thread).
void CallAwayFromWindow(const std::function<void()>& call);

class RegisterWorker final : public QObject {
public:
    // How long an answer may take before the window says it is waiting.
    static constexpr int kWaitShownMs = 1000;

    explicit RegisterWorker(ActRegister& reg, QObject* parent = nullptr);
    // Lets the call in progress end, drops those not yet begun and their answers.
    ~RegisterWorker() override;
    RegisterWorker(const RegisterWorker&) = delete;
    RegisterWorker& operator=(const RegisterWorker&) = delete;

    // Runs `job` on the worker thread, then `done` on the user-interface thread. A job
    // whose `wanted` (asked on the worker thread just before it would run) says no is
    // skipped, and so is its `done`.
    void Post(std::function<void(ActRegister&)> job, std::function<void()> done,
              std::function<bool()> wanted = nullptr);
    // Runs `job` on the worker thread and returns when it has run.
    void Call(const std::function<void(ActRegister&)>& job);

    // Whether the register is shared by several stations (fixed for a register: asked
    // on any thread).
    bool Shared() const { return reg_.Shared(); }
    std::int64_t Waiting() const { return reg_.Waiting(); }
    bool HousekeepingDue() const { return reg_.HousekeepingDue(); }

    // Calls posted or waited for whose answer has not yet arrived.
    int Outstanding() const { return outstanding_; }
    // True once an answer has been awaited for kWaitShownMs, false again when none is.
    std::function<void(bool waiting)> onWaiting;

private:
    struct Job {
        std::function<void(ActRegister&)> run;
        std::function<bool()> wanted;
        std::function<void()> done;  // on the user-interface thread
    };
    void Loop();
    void Begin();
    void Answered();

    ActRegister& reg_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stop_ = false;
    int outstanding_ = 0;  // user-interface thread only
    bool waiting_ = false;
    QTimer waitTimer_;
    std::thread thread_;
};

// The register as the rest of the program reaches it while the register window
// exists: each call runs on the worker thread, waited for, so that no two threads
// ever use the register at once.
class WorkerRegister final : public ActRegister {
public:
    explicit WorkerRegister(RegisterWorker& worker) : worker_(worker) {}

    bool RecordAct(RegisterEntryKind kind, const ActImage& image, const std::string& recipient,
                   const LocalDateTime& moment, const std::string& detail) override;
    bool RecordEvent(RegisterEntryKind kind, const ActImage& image, const LocalDateTime& moment,
                     const std::string& detail) override;
    bool FindNumber(std::uint32_t number, int year, RegisterAct* found) override;
    bool ContainsImage(const ActImage& image) override;
    bool AnnulAct(std::int64_t entry, const std::string& reason, const LocalDateTime& moment) override;
    std::vector<RegisterAct> Query(const RegisterFilter& filter, std::uint32_t offset, std::uint32_t limit) override;
    std::uint64_t Count(const RegisterFilter& filter) override;
    bool Fetch(std::int64_t entry, RegisterAct* act, ActImage* image) override;
    bool ForEach(const RegisterFilter& filter, const std::function<bool(const RegisterAct&)>& each) override;
    RegisterSummary Summarize(const RegisterFilter& filter) override;
    RegisterCheck Verify() override;
    std::int64_t EntryCount() override;
    std::uint32_t UnsealedPreparedNumber() override;
    bool Shared() const override { return worker_.Shared(); }
    std::int64_t Waiting() override { return worker_.Waiting(); }
    bool RecordFirstWeighing(const RegisterWeighing& w, const LocalDateTime& moment) override;
    bool CloseWeighing(std::int64_t entry, const std::string& reason, const LocalDateTime& moment) override;
    std::vector<RegisterWeighing> OnTerritory() override;
    bool HousekeepingDue() override { return worker_.HousekeepingDue(); }
    // Posted to the worker thread: the window goes on at once.
    void Housekeep() override;
    bool HousekeepingInBackground() const override { return true; }
    std::string LastError() const override;
    std::string SealProblem() override;
    std::string TakeNotice() override;
    bool RebuildDerived() override;
    std::string RepairDerived() override;
    std::string ControlCodeOf(std::int64_t entry) override;
    std::int64_t ActEntryOf(const ActImage& image) override;

private:
    // The answer of one call made on the worker thread.
    template <typename T>
    T Ask(const std::function<T(ActRegister&)>& call) const {
        T answer{};
        worker_.Call([&](ActRegister& reg) { answer = call(reg); });
        return answer;
    }

    RegisterWorker& worker_;
};
