#pragma once
// Whole-file writes and reads of small files, with POSIX calls only.
#include <cstddef>
#include <string>

// Replaces the file at path with the bytes, or creates it: the bytes go to a
// temporary file in the same folder, which is flushed to disk and then renamed
// over path. On failure path is left as it was and no temporary file remains.
// A replaced file keeps its permission bits; a symbolic link is followed.
// Returns 0 or the errno of the failed call.
int ReplaceFileContents(const std::string& path, const unsigned char* bytes, std::size_t size);

enum class ReadResult {
    Ok,
    NotRegular,  // missing, or a directory, FIFO, device or socket: never opened
    TooLarge,    // larger than the buffer: refused by its size, nothing read
    Failed,      // could not be opened or read whole
};

// Reads a whole regular file of at most capacity bytes into buffer; *size gets
// its size. Only a regular file is opened, and never in a way that could block.
ReadResult ReadSmallFile(const std::string& path, unsigned char* buffer, std::size_t capacity,
                         std::size_t* size);
