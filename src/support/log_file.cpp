// The log file: lines built as bytes first, then appended with one write each.
#include "support/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "support/executable_path.h"
#include "support/jtrim.h"
#include "support/version_info.h"

namespace sorvik {
namespace {

constexpr std::string_view kEol = "\r\n";

std::string FormatDate(const LogClockReading& t) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", t.Year, t.Month, t.Day);
  return buffer;
}

std::string FormatTime(const LogClockReading& t) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", t.Hour, t.Minute, t.Second);
  return buffer;
}

// O_APPEND puts every write at the end of the file even when another program appends between
// two of ours; the file is open only for the length of one write.
void AppendToFile(const std::string& fileName, std::string_view bytes) {
  int fd = open(fileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), fileName);
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int error = n < 0 ? errno : EIO;
      close(fd);
      throw std::system_error(error, std::generic_category(), fileName);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (close(fd) != 0) throw std::system_error(errno, std::generic_category(), fileName);
}

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

}  // namespace

LogClockReading LocalClockNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::string StartBlock(const LogClockReading& now, std::string_view fileVersion) {
  std::string block = "--- START ---\t" + FormatDate(now) + " " + FormatTime(now);
  block.append(kEol).append("Version ").append(fileVersion).append(kEol);
  return block;
}

std::string MessageLine(std::string_view text) { return std::string(text).append(kEol); }

std::string ErrorLine(std::string_view logFileName, std::string_view text) {
  std::size_t slash = logFileName.rfind('/');
  std::string_view bare = slash == std::string_view::npos ? logFileName : logFileName.substr(slash + 1);
  return std::string(bare).append(": ").append(text).append(" (C.ERROR)").append(kEol);
}

std::string EndLine(const LogClockReading& date, const LogClockReading& time) {
  return "--- END ---\t" + FormatDate(date) + "\t" + FormatTime(time) + std::string(kEol);
}

std::string ResolveLogFileName(const std::string& name, const std::string& executableDir) {
  return !name.empty() && name[0] == '/' ? name : executableDir + name;
}

TLogFile::TLogFile() : TLogFile(LocalClockNow, ExecutablePath()) {}

TLogFile::TLogFile(LogClock clock, std::string executablePath)
    : clock_(std::move(clock)), executablePath_(std::move(executablePath)) {}

TLogFile::~TLogFile() {
  if (!FActive) return;
  try {
    WriteEndMark();
  } catch (...) {
    // The end of the program: there is no one left to tell, and shutting down must go on.
  }
}

void TLogFile::SetActive(bool value) {
  if (value) {
    FActive = true;
    WriteStartMark();
  } else {
    WriteEndMark();
    FActive = false;
  }
}

bool TLogFile::HasName() const { return !TrimControls(LogFileName).empty(); }

void TLogFile::WriteStartMark() {
  if (!FActive || !HasName()) return;
  std::size_t slash = executablePath_.rfind('/');
  std::string executableDir = slash == std::string::npos ? std::string() : executablePath_.substr(0, slash + 1);
  LogFileName = ResolveLogFileName(LogFileName, executableDir);
  // With its parents, as a host's data folder may be missing two levels down; when it cannot be
  // made, the write below tells.
  if (std::string folder = FolderOf(LogFileName); !folder.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
  }
  TVersion version;
  GetVersionInfo(executablePath_, version);
  try {
    AppendToFile(LogFileName, StartBlock(clock_(), version.FileVersion));
  } catch (const std::system_error&) {
    FActive = false;
  }
}

void TLogFile::WriteEndMark() {
  if (!HasName() || !FActive) return;
  LogClockReading date = clock_();
  LogClockReading time = clock_();
  AppendToFile(LogFileName, EndLine(date, time));
}

bool TLogFile::WriteLog(const std::string& text, bool error) {
  if (!FActive || !HasName()) return false;
  AppendToFile(LogFileName, error ? ErrorLine(LogFileName, text) : MessageLine(text));
  return true;
}

}  // namespace sorvik
