// The temporary files the book code reads and writes, and the two file operations it needs.
#pragma once

#include <string>

#include "support/files.h"

namespace sorvik {

// The current category's list page, fetched by the run driver and read by ScanListPage.
inline constexpr const char* kListPageFile = "ichiran.html";
// The current book's detail page, fetched by WriteBookRecord and read by ParseDetailPage.
inline constexpr const char* kDetailPageFile = "GetTRCData.html";

// GetTempDir() + the name; throws as GetTempDir does.
std::string ListPagePath();
std::string DetailPagePath();

}  // namespace sorvik
