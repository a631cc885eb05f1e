// Line splitting with the rules of a Windows string list.
#include "htmlpars/string_list.h"

#include <cstring>
#include <limits>
#include <stdexcept>

#include "htmlpars/byte_scan.h"
#include "support/files/file_io.h"
#include "support/files/file_primitives.h"

namespace sorvik {

namespace {

constexpr std::size_t kMaxText = std::numeric_limits<std::uint32_t>::max();

}  // namespace

void TStringList::Clear() {
  buffer_.clear();
  starts_.clear();
}

void TStringList::CheckSize(std::size_t size) const {
  if (size > kMaxText) throw std::length_error("text of more than 4 GiB");
}

void TStringList::Add(std::string_view line) {
  CheckSize(buffer_.size() + line.size() + 1);
  if (starts_.empty()) starts_.push_back(static_cast<std::uint32_t>(buffer_.size()));
  starts_.reserve(starts_.size() + 1);
  buffer_.append(line);
  buffer_.push_back('\0');
  starts_.push_back(static_cast<std::uint32_t>(buffer_.size()));
}

std::string_view TStringList::operator[](std::size_t i) const {
  const std::size_t b = starts_[i];
  std::size_t e = starts_[i + 1];
  if (e > b) {
    const char last = buffer_[e - 1];
    if (last == '\0' || last == '\r') {
      --e;
    } else if (last == '\n') {
      --e;
      if (e > b && buffer_[e - 1] == '\r') --e;
    }
  }
  return {buffer_.data() + b, e - b};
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
  CheckSize(n);
  if (!starts_.empty()) starts_.pop_back();  // the old end is where the new lines begin
  // The line ends are counted first, so the starts take one allocation of their final size.
  auto forEachLine = [&](auto&& fn) {
    const char* base = buffer_.data();
    std::size_t p = start;
    while (p < n) {
      fn(p);
      std::size_t e = static_cast<std::size_t>(FindEither(base + p, base + n, '\r', '\n') - base);
      if (e < n && base[e] == '\r') ++e;
      if (e < n && base[e] == '\n') ++e;
      p = e;
    }
  };
  std::size_t lines = 0;
  forEachLine([&](std::size_t) { ++lines; });
  if (lines == 0) {
    if (!starts_.empty()) starts_.push_back(static_cast<std::uint32_t>(n));
    return;
  }
  starts_.reserve(starts_.size() + lines + 1);
  forEachLine([&](std::size_t p) { starts_.push_back(static_cast<std::uint32_t>(p)); });
  starts_.push_back(static_cast<std::uint32_t>(n));
}

}  // namespace sorvik
