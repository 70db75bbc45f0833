#pragma once
// One act file into the register, as the "register import" command and the
// register window's import both take it.
#include <string>

#include "program/act_register.h"

enum class ActImportResult { Added, Known, BadFile, Failed };

// Reads the act file at path and records it as an imported act of the moment,
// unless it is no act file or the register keeps the same act already. name is
// the file as the message and the entry's detail call it (UTF-8); *message gets
// the line to show (UTF-8, no line end).
ActImportResult ImportActFile(ActRegister& reg, const std::string& path, const std::string& name,
                              const LocalDateTime& moment, std::string* message);
