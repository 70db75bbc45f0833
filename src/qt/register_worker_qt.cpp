/*
 * Runs register calls one after another, in the order they were posted, on a single worker thread
 * and brings their answers back through the Qt event queue. Post queues a job and returns; Call
 * posts one too, then spins the event loop until it has run, and WorkerRegister puts nearly all
 * its methods through Call. The queue and stop flag are shared under the mutex, while the count of
 * awaited answers and its timer belong to the user-interface thread, so Post and Call must be made
 * there.
 */
#include "qt/register_worker_qt.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <atomic>

RegisterWorker::RegisterWorker(ActRegister& reg, QObject* parent) : QObject(parent), reg_(reg) {
    waitTimer_.setSingleShot(true);
    waitTimer_.setInterval(kWaitShownMs);
    connect(&waitTimer_, &QTimer::timeout, this, [this] {
        if (outstanding_ == 0 || waiting_) return;
        waiting_ = true;
        if (onWaiting) onWaiting(true);
    });
    // Started last, because Loop uses the mutex, the queue and the stop flag at once.
    thread_ = std::thread([this] { Loop(); });
}

RegisterWorker::~RegisterWorker() {
    {
        // A job already running is not interrupted: the join below waits for it to end, however
        // long it takes. Cleared jobs never reach their `done`.
        const std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        jobs_.clear();
    }
    wake_.notify_one();
    thread_.join();
}

void RegisterWorker::Loop() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // The condition is tested before sleeping, so a job queued or a stop set before this
            // wait is not missed.
            wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            if (stop_) return;
            // Moved out of the queue so that the job runs with the mutex released; otherwise Post
            // would block the window for the whole call.
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Asked now rather than when posted, so a job that became outdated while queued is
        // skipped. Its answer is still posted, with an empty `done`, to keep the count of
        // outstanding calls right.
        const bool run = !job.wanted || job.wanted();
        if (run) job.run(reg_);
        // The answer goes to the user-interface thread; Qt drops it if this object is
        // gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, done = run ? std::move(job.done) : std::function<void()>()] {
                // Counted before `done` runs, so that a `done` posting a further job after the
                // last answer starts a fresh wait instead of extending the old one.
                Answered();
                if (done) done();
            },
            Qt::QueuedConnection);
    }
}

void RegisterWorker::Begin() {
    // Only the step from 0 to 1 starts the timer, so the delay runs from the start of a busy
    // spell, not from each call. With posts at 0 and 600 ms and the first answered at 900, the
    // notice still appears at 1000 ms, while the second is awaited.
    if (outstanding_++ == 0) waitTimer_.start();
}

void RegisterWorker::Answered() {
    if (--outstanding_ > 0) return;
    waitTimer_.stop();
    if (waiting_) {
        waiting_ = false;
        if (onWaiting) onWaiting(false);
    }
}

void RegisterWorker::Post(std::function<void(ActRegister&)> job, std::function<void()> done,
                          std::function<bool()> wanted) {
    Begin();
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back({std::move(job), std::move(wanted), std::move(done)});
    }
    wake_.notify_one();
}

void RegisterWorker::Call(const std::function<void(ActRegister&)>& job) {
    // Set on the worker thread once the job has run; the answer it then posts wakes
    // the wait below.
    std::atomic<bool> ran{false};
    // Capturing by reference works because this method does not return before the job has run.
    // Called from inside a job it would never return, since the worker would be waiting for
    // itself.
    Post(
        [&job, &ran](ActRegister& reg) {
            job(reg);
            // Set after the job, so whatever the job wrote is visible to the waiting thread once
            // it sees true.
            ran = true;
        },
        nullptr);
    // Paints, timers and the answers of posted calls go on; the user's keys and clicks
    // wait for the answer, as they would for a call made on this thread.
    while (!ran) {
        // Sleeps until an event comes. The worker sets `ran` before posting its answer, so a flag
        // set just after the test above still has a wake-up following it. The `done` of other
        // posted calls may run inside this loop.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
}

void CallAwayFromWindow(const std::function<void()>& call) {
    // Without an application there is no event loop to keep going, so the call is made directly.
    if (!QCoreApplication::instance()) {
        call();
        return;
    }
    std::atomic<bool> ran{false};
    std::thread away([&] {
        call();
        ran = true;
        // Wakes the wait below.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    });
    while (!ran) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    // The thread may still be posting its wake-up when `ran` is seen; it must end before the
    // locals it refers to go away.
    away.join();
}

void WorkerRegister::Housekeep() {
    // Returns before the work is done; calls made later queue behind it.
    worker_.Post([](ActRegister& r) { r.Housekeep(); }, nullptr);
}

bool WorkerRegister::RecordAct(RegisterEntryKind kind, const ActImage& image, const std::string& recipient,
                               const LocalDateTime& moment, const std::string& detail) {
    return Ask<bool>([&](ActRegister& r) { return r.RecordAct(kind, image, recipient, moment, detail); });
}

bool WorkerRegister::RecordEvent(RegisterEntryKind kind, const ActImage& image, const LocalDateTime& moment,
                                 const std::string& detail) {
    return Ask<bool>([&](ActRegister& r) { return r.RecordEvent(kind, image, moment, detail); });
}

bool WorkerRegister::FindNumber(std::uint32_t number, int year, RegisterAct* found) {
    // `found` is filled on the worker thread while the caller waits, so it may point to a local of
    // the caller.
    return Ask<bool>([&](ActRegister& r) { return r.FindNumber(number, year, found); });
}

bool WorkerRegister::ContainsImage(const ActImage& image) {
    return Ask<bool>([&](ActRegister& r) { return r.ContainsImage(image); });
}

bool WorkerRegister::AnnulAct(std::int64_t entry, const std::string& reason, const LocalDateTime& moment) {
    return Ask<bool>([&](ActRegister& r) { return r.AnnulAct(entry, reason, moment); });
}

std::vector<RegisterAct> WorkerRegister::Query(const RegisterFilter& filter, std::uint32_t offset,
                                               std::uint32_t limit) {
    return Ask<std::vector<RegisterAct>>([&](ActRegister& r) { return r.Query(filter, offset, limit); });
}

std::uint64_t WorkerRegister::Count(const RegisterFilter& filter) {
    return Ask<std::uint64_t>([&](ActRegister& r) { return r.Count(filter); });
}

bool WorkerRegister::Fetch(std::int64_t entry, RegisterAct* act, ActImage* image) {
    return Ask<bool>([&](ActRegister& r) { return r.Fetch(entry, act, image); });
}

bool WorkerRegister::ForEach(const RegisterFilter& filter, const std::function<bool(const RegisterAct&)>& each) {
    // `each` is handed to the register inside the job, so it must neither touch widgets nor call
    // back into this class, which would wait for the busy worker.
    return Ask<bool>([&](ActRegister& r) { return r.ForEach(filter, each); });
}

RegisterSummary WorkerRegister::Summarize(const RegisterFilter& filter) {
    return Ask<RegisterSummary>([&](ActRegister& r) { return r.Summarize(filter); });
}

RegisterCheck WorkerRegister::Verify() {
    return Ask<RegisterCheck>([](ActRegister& r) { return r.Verify(); });
}

std::int64_t WorkerRegister::EntryCount() {
    return Ask<std::int64_t>([](ActRegister& r) { return r.EntryCount(); });
}

std::uint32_t WorkerRegister::UnsealedPreparedNumber() {
    return Ask<std::uint32_t>([](ActRegister& r) { return r.UnsealedPreparedNumber(); });
}

bool WorkerRegister::RecordFirstWeighing(const RegisterWeighing& w, const LocalDateTime& moment) {
    return Ask<bool>([&](ActRegister& r) { return r.RecordFirstWeighing(w, moment); });
}

bool WorkerRegister::CloseWeighing(std::int64_t entry, const std::string& reason, const LocalDateTime& moment) {
    return Ask<bool>([&](ActRegister& r) { return r.CloseWeighing(entry, reason, moment); });
}

std::vector<RegisterWeighing> WorkerRegister::OnTerritory() {
    return Ask<std::vector<RegisterWeighing>>([](ActRegister& r) { return r.OnTerritory(); });
}

std::string WorkerRegister::LastError() const {
    // Takes its turn in the queue like the other calls, so it reads the error as it stands after
    // everything posted earlier.
    return Ask<std::string>([](ActRegister& r) { return r.LastError(); });
}

std::string WorkerRegister::SealProblem() {
    return Ask<std::string>([](ActRegister& reg) { return reg.SealProblem(); });
}

std::string WorkerRegister::TakeNotice() {
    return Ask<std::string>([](ActRegister& reg) { return reg.TakeNotice(); });
}

bool WorkerRegister::RebuildDerived() {
    return Ask<bool>([](ActRegister& reg) { return reg.RebuildDerived(); });
}

std::string WorkerRegister::RepairDerived() {
    return Ask<std::string>([](ActRegister& reg) { return reg.RepairDerived(); });
}

std::string WorkerRegister::ControlCodeOf(std::int64_t entry) {
    return Ask<std::string>([entry](ActRegister& reg) { return reg.ControlCodeOf(entry); });
}

std::int64_t WorkerRegister::ActEntryOf(const ActImage& image) {
    return Ask<std::int64_t>([&image](ActRegister& reg) { return reg.ActEntryOf(image); });
}
