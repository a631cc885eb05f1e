// Conversion between UTF-8 and code page 932 through glibc's iconv tables.
#include "support/text/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace sorvik {
namespace {

// One direction's converter, opened at its first use on each thread and kept: opening one loads
// and sets up the code page's tables, which cost more than a whole title's conversion. A
// descriptor is never shared between threads, so conversions stay safe from any thread.
class TConverter {
 public:
  TConverter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
  }
  ~TConverter() { iconv_close(cd_); }
  TConverter(const TConverter&) = delete;
  TConverter& operator=(const TConverter&) = delete;

  // Back in the initial shift state, as a new descriptor is, whatever the last text left behind.
  iconv_t Fresh() {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    return cd_;
  }

 private:
  iconv_t cd_;
};

// One conversion with a replacement for what cannot be converted.
std::string Convert(TConverter& converter, std::string_view in, const char* from, std::string_view replacement) {
  iconv_t cd = converter.Fresh();
  std::string out;
  out.resize(in.size() * 2 + 16);
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  std::size_t used = 0;
  while (srcLeft > 0) {
    if (out.size() - used < 16) out.resize(out.size() * 2);
    char* dst = out.data() + used;
    std::size_t dstLeft = out.size() - used;
    std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    used = out.size() - dstLeft;
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
    } else {
      // EILSEQ or EINVAL (cut short): replace one source byte and go on.
      if (out.size() - used < replacement.size() + 16) out.resize(out.size() * 2 + replacement.size());
      out.replace(used, replacement.size(), replacement);
      used += replacement.size();
      ++src;
      --srcLeft;
      if (from[0] == 'U') {
        // Skip the rest of a broken UTF-8 sequence so one character gives one replacement.
        while (srcLeft > 0 && (static_cast<unsigned char>(*src) & 0xC0) == 0x80) {
          ++src;
          --srcLeft;
        }
      }
    }
  }
  out.resize(used);
  return out;
}

}  // namespace

std::string Utf8ToCp932(std::string_view utf8) {
  thread_local TConverter converter("CP932", "UTF-8");
  return Convert(converter, utf8, "UTF-8", "?");
}

std::string Cp932ToUtf8(std::string_view cp932) {
  thread_local TConverter converter("UTF-8", "CP932");
  return Convert(converter, cp932, "CP932", "\xEF\xBF\xBD");
}

}  // namespace sorvik
