// The field extractors of the detail page: each cuts one value out of one text run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sorvik {

// The author line "著者名(チョシャメイ)": the name before "(", trimmed.
std::string ExtractAuthorName(std::string_view t);
// The reading inside the parentheses, each "・" made "　", trimmed.
std::string ExtractAuthorReading(std::string_view t);

// The data line "本体1500円 20cm 238p (叢書名)": the price from byte 5 up to "円" (the first
// four bytes are taken to be "本体"), the size as the last blank-free piece before "cm", the pages
// as the last blank-free piece before "p", and the trimmed text in the parentheses. Numbers
// follow ReadInt; anything unreadable gives 0.
std::int32_t ExtractPrice(std::string_view t);
std::int32_t ExtractSizeCm(std::string_view t);
std::int32_t ExtractPages(std::string_view t);
std::string ExtractParenthesized(std::string_view t);

// The bytes of `text` up to its first blank, hyphens left out, at most the first 10 of them.
std::string NormalizeIsbn(std::string_view text);

}  // namespace sorvik
