// The loops over one handle's single calls: a whole write, an exact read, the whole file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "support/files/file_primitives.h"

namespace sorvik {

// Writes every byte, continuing a short write where it stopped, so no byte is doubled. Throws the
// handle's EFileError; `written` then holds how many went out.
void WriteAll(TFileHandle& file, std::string_view bytes, std::size_t* written = nullptr);

// The same at `offset`, whatever the handle's position.
void WriteAllAt(TFileHandle& file, std::string_view bytes, std::uint64_t offset);

// Reads `n` bytes at `offset`, fewer only at the end of the file; the count read.
std::size_t ReadAtExactly(const TFileHandle& file, char* buffer, std::size_t n, std::uint64_t offset);

// Every byte of the file from its start to its end, however its size changes meanwhile. Throws
// the handle's EFileError.
std::string ReadAll(const TFileHandle& file);

}  // namespace sorvik
