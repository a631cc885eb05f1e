// The temporary files the book code reads and writes, and the two file operations it needs.
#pragma once

#include <string>

#include "support/files/file_names.h"
#include "support/files/files.h"

namespace sorvik {

// GetTempDir() + kListPageFile (fetched by the run driver, read by ScanListPage) and
// + kDetailPageFile (fetched by WriteBookRecord, read by ParseDetailPage); throw as GetTempDir does.
std::string ListPagePath();
std::string DetailPagePath();

}  // namespace sorvik
