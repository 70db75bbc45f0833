#pragma once
// What the program needs of its session before Qt starts: a UTF-8 character type
// (for the windows' legacy titles) and a Russian word when there is no display.

// Qt writes a window's legacy title (WM_NAME) in the character set of LC_CTYPE: in
// a locale that is not UTF-8 (none set, "C", or one that is not generated) the
// Russian titles come out wrong. Then LC_CTYPE becomes C.UTF-8, glibc's own, and
// what LC_ALL named stays in force for the other categories.
void EnsureUtf8CharacterType();

// When Qt cannot reach the X server (no DISPLAY, or nothing answers there), says so
// in Russian on stderr and ends with exit code 1, instead of Qt's English advice.
void InstallDisplayMessages();

// The menu launcher's data folder `folder` could not be made: a message box says so
// (and stderr); returns when it is closed. Needs the QApplication.
void ShowDataFolderError(const char* folder);
