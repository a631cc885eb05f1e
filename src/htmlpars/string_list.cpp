// Line splitting with the rules of a Windows string list.
#include "htmlpars/string_list.h"

#include <cstring>

#include "htmlpars/byte_scan.h"
#include "support/file_io.h"
#include "support/platform/file_primitives.h"

namespace sorvik {

void TStringList::Clear() {
  buffer_.clear();
  lines_.clear();
}

void TStringList::Add(std::string_view line) {
  lines_.emplace_back(buffer_.size(), line.size());
  buffer_.append(line);
}

void TStringList::SetText(std::string_view text) {
  Clear();
  if (const void* nul = std::memchr(text.data(), 0, text.size())) {
    text = text.substr(0, static_cast<const char*>(nul) - text.data());
  }
  buffer_.assign(text);
  SplitFrom(0);
}

void TStringList::LoadFromFile(const std::string& path) {
  Clear();
  buffer_ = ReadAll(TFileHandle(path, TOpenMode::Read));
  if (const void* nul = std::memchr(buffer_.data(), 0, buffer_.size())) {
    buffer_.resize(static_cast<const char*>(nul) - buffer_.data());
  }
  SplitFrom(0);
}

void TStringList::SplitFrom(std::size_t start) {
  const std::size_t n = buffer_.size();
  std::size_t p = start;
  while (p < n) {
    const char* base = buffer_.data();
    std::size_t e = static_cast<std::size_t>(FindEither(base + p, base + n, '\r', '\n') - base);
    lines_.emplace_back(p, e - p);
    if (e < n && buffer_[e] == '\r') ++e;
    if (e < n && buffer_[e] == '\n') ++e;
    p = e;
  }
}

}  // namespace sorvik
