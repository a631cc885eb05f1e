// The temporary files the book code reads and writes, and the two file operations it needs.
#pragma once

#include <string>

#include "support/file_names.h"

namespace sorvik {

// GetTempDir() + kListPageFile (fetched by the run driver, read by ScanListPage) and
// + kDetailPageFile (fetched by WriteBookRecord, read by ParseDetailPage); throw as GetTempDir does.
std::string ListPagePath();
std::string DetailPagePath();

// True for an existing regular file (following links, as opening it would).
bool FileExists(const std::string& path);
// Removes the file if it is there; a file that cannot be removed is left, and the fetch that
// follows overwrites it or fails on its own.
void DeleteFileQuietly(const std::string& path);

}  // namespace sorvik
