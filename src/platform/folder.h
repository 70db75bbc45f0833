#pragma once
// The program's files in a folder, found as Windows finds them.
#include <string>

// Something of that name exists (a file, a folder or any other entry).
bool FileExists(const std::string& path);

// The path of file `name` (lower case) in the folder `dir`. Windows names are not
// case sensitive, so files copied from there may be named SKRAVEL.PRM or Skravel.L:
// when the lower-case name is absent, a name that differs from it in letter case
// only is used (the first in byte order), and keeps its name when written. With
// neither, the lower-case path.
std::string FileInFolder(const std::string& dir, const char* name);

// Whether path names one of the program's own files of the folder dir (the settings,
// the lists, the register with its journal files, the run's lock), whatever the
// letter case of the name and whatever path leads to it: the same file (device and
// inode) as one of them, or a name of theirs in that folder. An output the operator
// names is never written over them.
bool IsProgramFile(const std::string& dir, const std::string& path);
