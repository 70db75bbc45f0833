#pragma once
// One act file into the register, as the "register import" command and the
// register window's import both take it.
#include <functional>
#include <string>

#include "program/act_register.h"

enum class ActImportResult {
    Added,
    AddedTold,   // added, and the register told more (a seal that disagreed or could not be written)
    Known,       // the same act is in the register already
    BadFile,     // not an act file
    Refused,     // an act file whose values the input dialog would not have let through
    SameNumber,  // another act of that number and year is in the register, and it was not to be added
    Failed,      // the register could not record it
};

// Asked when the register holds another act of the file's number in the act's year
// (`earlier`, the latest of them): true to record the file all the same.
using SameNumberQuestion = std::function<bool(const RegisterAct& earlier)>;

// Reads the act file at path and records it as an imported act of the moment,
// unless it is no act file, the register keeps the same act already, it holds
// values the input dialog refuses (named in the message), or it repeats a number of
// its year without `allowSameNumber` saying yes (none: no). name is the file as the message
// and the entry's detail call it (UTF-8); *message gets the line to show (UTF-8, no
// line end).
ActImportResult ImportActFile(ActRegister& reg, const std::string& path, const std::string& name,
                              const LocalDateTime& moment, std::string* message,
                              const SameNumberQuestion& allowSameNumber = {});

// What in the image the input dialog would not have let through, as a text for the
// operator (UTF-8); empty when nothing.
std::string ActImageFault(const ActImage& image);
