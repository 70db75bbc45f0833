#pragma once
// Whole-file reads of small files, with POSIX calls only (writes go through SaveFile,
// platform/save_file.h).
#include <cstddef>
#include <string>

#include "program/act_state.h"

enum class ReadResult {
    Ok,
    NotRegular,  // missing, or a directory, FIFO, device or socket: never opened
    TooLarge,    // larger than the buffer: refused by its size, nothing read
    Failed,      // could not be opened or read whole
};

// Reads a whole regular file of at most capacity bytes into buffer; *size gets
// its size. Only a regular file is opened, and never in a way that could block.
ReadResult ReadSmallFile(const std::string& path, unsigned char* buffer, std::size_t capacity, std::size_t* size);

// Reads the act file at `path` and, when it passes every act file check, gives its
// bytes as the act image (the rest of the block zero). False, with `image` unchanged,
// for a file that cannot be read or fails a check.
bool ReadActFile(const std::string& path, ActImage& image);
