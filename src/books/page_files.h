// The temporary files the book code reads and writes, and the two file operations it needs.
#pragma once

#include <string>

namespace sorvik {

// The current category's list page, fetched by the run driver and read by ScanListPage.
inline constexpr const char* kListPageFile = "ichiran.html";
// The current book's detail page, fetched by WriteBookRecord and read by ParseDetailPage.
inline constexpr const char* kDetailPageFile = "GetTRCData.html";

// GetTempDir() + the name; throws as GetTempDir does.
std::string ListPagePath();
std::string DetailPagePath();

// True for an existing regular file (following links, as opening it would).
bool FileExists(const std::string& path);
// Removes the file if it is there; a file that cannot be removed is left, and the fetch that
// follows overwrites it or fails on its own.
void DeleteFileQuietly(const std::string& path);

}  // namespace sorvik
