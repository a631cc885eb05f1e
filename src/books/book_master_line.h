// The 16-column line of the book master file, built as bytes.
#pragma once

#include <string>
#include <string_view>

#include "books/book_data.h"

namespace sorvik {

// "Isbn","Title","YmText","Author","AuthorReading","SecondLine","Publisher",Price,KindCode,
// Category,Classification,yyyymmdd,Pages,SizeCm,"Description","DetailUrl" — without CR LF.
// Nothing inside a value is escaped or doubled; the host reads the columns by position.
std::string BuildBookMasterLine(const TBookData& Book, std::string_view CategoryName, double ReleaseDate);

}  // namespace sorvik
