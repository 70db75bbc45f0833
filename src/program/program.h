#pragma once
// The program's state: one plain record per owner, gathered in one object that is
// passed by reference. A test builds a fresh Program in a temporary directory.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/heap.h"
#include "platform/run_lock.h"
#include "program/act_numbers.h"
#include "program/act_register.h"
#include "program/act_state.h"
#include "program/print_state.h"
#include "program/render_state.h"
#include "program/settings_numbers.h"
#include "resources/settings.h"
#include "storage/ini_access.h"
#include "storage/string_list.h"

class Ui;
class Clock;

// StateFlags bits.
enum StateFlag : std::uint8_t {
    kSuppliersRewrite = 0x01,
    kSuppliersAdded = 0x02,
    kVehiclesRewrite = 0x04,
    kVehiclesAdded = 0x08,
    kGostChanged = 0x10,
    kClearAllRequest = 0x20,
    kActShown = 0x40,
    kLoadMismatch = 0x80,
};

// OptionFlags bits (stored as Mode without ModeChanged).
enum OptionFlag : std::uint8_t {
    kAutoPrepare = 0x01,
    kAutoClear = 0x02,
    kSaveRestore = 0x04,
    kRemindUnfinished = 0x08,
    kNoSaveSuppliers = 0x10,
    kNoSaveVehicles = 0x20,
    kModeChanged = 0x80,
};

struct ShellState {
    std::string startDir;      // native path of the directory current at start
    std::string settingsPath;  // startDir + "/skravel.prm"
    std::string listsPath;     // startDir + "/skravel.l"
    std::uint8_t stateFlags = 0;
    std::uint8_t optionFlags = static_cast<std::uint8_t>(kSetMode.start);  // ModeChanged until Mode is read
    std::uint32_t nextActNumber = 1;  // kept by SettingsNumbers; read through NumbersOf
    StringList gostList, supplierList, vehicleList, printerList;
    // Keys each load left above its list; removed by the list's save at exit.
    StaleKeys gostStale, supplierStale, vehicleStale;
    // Entries of each list (in ListKind order) that its file holds: set by the load, by
    // the save when an act is prepared and by the list editor. Entries past it were
    // typed in this run and not yet written (or kept out by NoSaveSuppliers/Vehicles).
    std::uint32_t writtenCount[3] = {};
    RunLock runLock;               // held from before the running-marker check to the end of the run
    bool writeErrorShown = false;  // the operator is told of a failed INI write once per run
    bool firstStart = false;       // there was no settings file at start
    bool useRegister = false;      // start-up opens the act register skravel.db (set by main)
    // The option "Печать записи журнала под актом" ([Register] PrintCode=1): each copy
    // of an act with a register entry shows the entry and its control code.
    bool printEntryCode = false;
    // Set just before the running marker is written: from then on a termination
    // request runs the normal shutdown.
    bool running = false;
    // The lists a start-up that put the main window on the screen first left to
    // FinishDeferredStart: none, the grade list, or it and the lists file's two lists.
    enum class DeferredLists : std::uint8_t { None, Grades, GradesAndListsFile };
    DeferredLists listsDeferred = DeferredLists::None;
    // The act register's check of its derived data, left by a deferred start-up.
    bool registerCheckDeferred = false;
    // Asked just before the running marker is written: true when a termination
    // request has already come, and the run then ends there writing nothing. May be empty.
    std::function<bool()> terminationPending;
};

// What the program reaches of the platform; main() puts the real ones here,
// tests their own.
struct Platform {
    Ui* ui = nullptr;
    Clock* clock = nullptr;
    class RasterFactory* raster = nullptr;      // off-screen images for the preview
    class Spooler* spooler = nullptr;           // print queues and jobs
    class ProgressWindow* progress = nullptr;   // the print progress window
    class PrintPageMaker* pageMaker = nullptr;  // the printed page as a PDF document
    class ShellWindow* window = nullptr;        // the main window while it exists
    class FileChooser* fileChooser = nullptr;   // the act files' save and open dialogs
    ActRegister* actRegister = nullptr;         // the act register; none = acts are not kept
    ActNumbers* actNumbers = nullptr;           // the act numbers; none = Nmb in skravel.prm
    class TextJudge* textJudge = nullptr;       // measures the act's texts when it is prepared
    class ScaleSource* scale = nullptr;         // the scale indicator; none or not configured = typed weights only
    CallAway callAway;                          // a server's calls off the window's thread; none: in place
};

struct Program {
    Heap heap;
    IniAccess ini;
    ShellState shell;
    ActState act;
    RenderState render;
    PrintState print;
    Platform platform;
    // The register start-up opened (platform.actRegister points at it), if any.
    std::unique_ptr<ActRegister> ownRegister;
    // The register's own act numbers (a shared register's server), if any; platform.actNumbers points at them.
    std::unique_ptr<ActNumbers> ownNumbers;
    // The act numbers of the settings file, used when platform.actNumbers is none.
    SettingsNumbers settingsNumbers{*this};
};

// The owner of the act number this run.
inline ActNumbers& NumbersOf(Program& p) { return p.platform.actNumbers ? *p.platform.actNumbers : p.settingsNumbers; }
