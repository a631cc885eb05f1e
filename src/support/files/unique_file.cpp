// New files under random names, created exclusively.
#include "support/files/unique_file.h"

#include <cerrno>
#include <chrono>
#include <mutex>
#include <random>

#include "support/files/file_error.h"

namespace sorvik {
namespace {

std::string RandomSuffix() {
  static std::mutex guard;
  static std::mt19937_64 engine = [] {
    std::random_device device;
    std::seed_seq entropy{static_cast<std::uint64_t>(device()), static_cast<std::uint64_t>(device()),
                          static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
    return std::mt19937_64(entropy);
  }();
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::lock_guard<std::mutex> lock(guard);
  std::string suffix(6, '\0');
  for (char& c : suffix) c = kLetters[engine() % (sizeof kLetters - 1)];
  return suffix;
}

}  // namespace

TFileHandle CreateUniqueFile(const std::string& stem, std::string& name, TOpenMode mode) {
  constexpr int kTries = 100;
  for (int attempt = 1;; ++attempt) {
    name = stem + "." + RandomSuffix();
    try {
      return TFileHandle(name, mode);
    } catch (const EFileError& e) {
      if (e.code().value() != EEXIST || attempt == kTries) throw;
    }
  }
}

}  // namespace sorvik
