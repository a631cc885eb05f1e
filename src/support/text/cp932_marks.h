// The code page 932 markers and codes that several units look for or write.
#pragma once

#include <cstdint>
#include <string_view>

#include "support/text/fixed_text.h"

namespace sorvik {

// The end-of-file byte of older DOS and Windows tools: readers of such files stop at it. It lies
// below 0x40, so it is never the second byte of a double-byte character.
inline constexpr char kEndOfFileByte = '\x1A';

// The full-width blank; as bytes for the trimming, which works below the level of fixed texts.
inline const JText kFullWidthBlank{"　"};
inline constexpr std::string_view kFullWidthBlankBytes{"\x81\x40"};

// The yen sign that ends a price ("本体1500円", "1500円").
inline const JText kYen{"円"};

// The kind codes of the book master line's ninth column: 0 for every other book.
inline constexpr std::int32_t kKindComic = 79;
inline constexpr std::int32_t kKindPaperback = 193;

}  // namespace sorvik
