#pragma once
// The main window's menu MAINMENU and its accelerator table SKACCEL, as data.
// Item texts are UTF-8: "&" marks the access letter, a tab separates the name of
// the item's shortcut.
#include <cstdint>
#include <span>

struct MenuItem {
    int command;  // 0 for a separator
    const char* text;
    bool grayed;  // initial state
};

struct MenuPopup {
    const char* text;
    std::span<const MenuItem> items;
};

// Windows virtual key codes of the function keys used by the accelerators.
// clang-format off
enum VirtualKey : std::uint16_t {
    kVkF1 = 0x70, kVkF2 = 0x71, kVkF3 = 0x72, kVkF4 = 0x73, kVkF5 = 0x74,
    kVkF6 = 0x75, kVkF7 = 0x76, kVkF8 = 0x77, kVkF9 = 0x78, kVkF10 = 0x79,
};
// clang-format on

struct Accelerator {
    std::uint16_t virtualKey;  // no modifier
    int command;
};

std::span<const MenuPopup> MainMenu();
std::span<const Accelerator> ShellAccelerators();
