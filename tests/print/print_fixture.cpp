/*
 * Prepared answers take the operator's place in dialogs and the progress window, and what happened
 * is recorded for the tests to check. A dialog runs as Init followed by one Command, and must have
 * ended by then. The progress window shares the fixture's clock with the program and moves it
 * forward instead of sleeping, so elapsed times are exact. The fixture's constructor wires these
 * and a ready act image into the program but does not load the settings.
 */
#include "print/print_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/fake_dialog_host.h"
#include "resources/ids.h"

int ScriptedUi::ShowDialog(TemplateName name, const DialogProc& proc) {
    const std::string key(name);
    shown.push_back(key);
    FakeDialogHost host(*this);
    proc(host, {DialogEventKind::Init, 0, Notify::Clicked, 0});
    // Read before the scripted line is applied, so it shows what the procedure itself preselected.
    lastSelection = host.CurrentItem(kPrinterListBox);
    if (auto it = listSelection.find(key); it != listSelection.end()) host.SetCurrentItem(kPrinterListBox, it->second);
    int button = 1;
    if (auto it = clicks.find(key); it != clicks.end() && !it->second.empty()) {
        // Each click is used up: {2, 1} declines, then accepts, and later showings get button 1.
        button = it->second.front();
        it->second.erase(it->second.begin());
    }
    proc(host, {DialogEventKind::Command, button, Notify::Clicked, 0});
    lastTexts = host.texts;
    lastItems = host.items[kPrinterListBox];
    EXPECT_TRUE(host.ended) << "dialog " << key << " did not end on button " << button;
    return host.result;
}

void ScriptedProgress::Open() {
    ++opened;
    open = true;
    start_ = clock_.ms;
}

int ScriptedProgress::Wait(std::uint32_t maxWaitMs) {
    waits.push_back(maxWaitMs);
    EXPECT_TRUE(open);
    if (onWait) onWait();
    if (cancelled) {
        cancelled = false;
        return kProgressCancelled;
    }
    const std::uint32_t elapsed = clock_.ms - start_;
    // The first comparison keeps the unsigned subtraction from wrapping once the answer time has
    // passed. With an answer at 1900 and a limit of 2400, the clock stops 1900 ms after opening.
    if (answer != kProgressNone && answerAtMs >= elapsed && answerAtMs - elapsed <= maxWaitMs) {
        clock_.ms = start_ + answerAtMs;
        return answer;
    }
    if (maxWaitMs == kWaitForever) {
        ADD_FAILURE() << "the window would wait for ever";
        return kProgressCancelled;
    }
    clock_.ms += maxWaitMs;
    return kProgressNone;
}

void ScriptedProgress::Close() {
    ++closed;
    open = false;
}

ActImage FixedActImage() {
    ActImage image;
    // Texts go behind the two rows; the fields hold their byte offsets, not pointers.
    std::uint32_t pos = kImageRows + 2 * kImageRowSize;
    auto text = [&](const char* s) {
        const std::uint32_t at = pos;
        const std::size_t n = std::strlen(s) + 1;
        std::memcpy(image.bytes + pos, s, n);
        pos += static_cast<std::uint32_t>(n);
        return at;
    };
    WriteU32(image, kImageActNumber, 17);
    WriteU32(image, kImageDateText, text("3 \xEC\xE0\xF0\xF2\xE0 2006 \xE3. (9:05)"));  // "3 марта 2006 г. (9:05)"
    WriteU32(image, kImageSupplier, text("\xC2\xF2\xEE\xF0\xEC\xE5\xF2"));              // "Втормет"
    WriteU32(image, kImageContract, text("D-4711"));
    WriteU32(image, kImageVehicle, text("A123BC"));
    WriteU32(image, kImageRowCount, 2);
    const std::uint32_t grade = text("3A");
    const std::uint32_t grade2 = text("12A");
    WriteU32(image, ImageRowField(0, kRowGrade), grade);
    WriteU32(image, ImageRowField(0, kRowGross), 15400);
    WriteU32(image, ImageRowField(0, kRowTare), 7300);
    WriteU32(image, ImageRowField(0, kRowContamination), 3);
    WriteU32(image, ImageRowField(1, kRowGrade), grade2);
    WriteU32(image, ImageRowField(1, kRowGross), 9800);
    WriteU32(image, ImageRowField(1, kRowTare), 6100);
    WriteU32(image, ImageRowField(1, kRowContamination), 0);
    WriteU32(image, kImageFreePos, pos);
    return image;
}

PrintFixture::PrintFixture(const std::string& settings) {
    p.ini.store = &store;
    p.shell.startDir = dir.path();
    p.shell.settingsPath = dir.file("skravel.prm");
    p.shell.listsPath = dir.file("skravel.l");
    p.ini.currentFile = p.shell.settingsPath;
    // Empty settings write no file, so the program starts without one.
    if (!settings.empty()) testutil::WriteFile(p.shell.settingsPath, settings);
    p.platform.ui = &ui;
    p.platform.clock = &clock;
    p.platform.progress = &progress;
    p.act.image = FixedActImage();
}
