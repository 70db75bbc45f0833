#pragma once
// A scale indicator as the program's procedures see it: its settings, the latest
// reading and whether the line is up. The window system's adapter implements it.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "scale/reading.h"
#include "scale/settings.h"

class ScaleSource {
public:
    virtual ~ScaleSource() = default;
    virtual const ScaleSettings& Settings() const = 0;
    // The latest reading (valid false while none came).
    virtual ScaleReading Current() const = 0;
    // The line is open and readings keep coming.
    virtual bool Connected() const = 0;
    // The clock of ScaleReading::timeMs.
    virtual std::int64_t NowMs() const = 0;

    // fn is called after every reading and every change of the link, until Unwatch.
    int Watch(std::function<void()> fn);
    void Unwatch(int id);

protected:
    void NotifyWatchers();

private:
    std::map<int, std::function<void()>> watchers_;
    int nextWatcher_ = 1;
};

// A scale is configured: the input dialog shows its line and takes F9.
inline bool ScaleConfigured(const ScaleSource* s) { return s != nullptr && s->Settings().Configured(); }
ScaleVerdict JudgeNow(const ScaleSource& s);

// "12 340": thousands apart by a space.
std::string GroupedKg(std::int64_t kg);
// The reading line (UTF-8): "Весы: 12 340 кг, стабильно", "Весы: нет связи", ...
std::string ReadingLine(const ScaleSource& s);
// Why F9 takes no weight now (UTF-8), for a verdict other than Stable.
std::string RefusalText(ScaleVerdict verdict);
