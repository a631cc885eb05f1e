// The log file: lines built as bytes first, then appended with one write each.
#include "support/log/log_file.h"

#include <cstdio>
#include <system_error>

#include "support/desktop/executable_path.h"
#include "support/files/files.h"
#include "support/text/jtrim.h"
#include "support/text/log_texts.h"
#include "support/time/date_time.h"
#include "support/time/local_time.h"
#include "support/version/version_info.h"

namespace sorvik {
namespace {

constexpr std::string_view kEol = "\r\n";

std::string FormatDate(const LogClockReading& t) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", t.Year, t.Month, t.Day);
  return buffer;
}

std::string FormatTime(const LogClockReading& t) { return FormatHhMmSs(t.Hour, t.Minute, t.Second); }

// The folder part without its separator; "" for a bare name or a folder at the root.
std::string FolderOf(const std::string& path) {
  std::size_t start = FileNameStart(path);
  return start <= 1 ? std::string() : path.substr(0, start - 1);
}

}  // namespace

LogClockReading LocalClockNow() {
  TLocalTime now = LocalTimeNow();
  return {now.Year, now.Month, now.Day, now.Hour, now.Minute, now.Second};
}

std::string StartBlock(const LogClockReading& now, std::string_view fileVersion) {
  std::string block = kLogStartMark + std::string("\t") + FormatDate(now) + " " + FormatTime(now);
  block.append(kEol).append(kLogVersionPrefix).append(fileVersion).append(kEol);
  return block;
}

std::string MessageLine(std::string_view text) { return std::string(text).append(kEol); }

std::string ErrorLine(std::string_view logFileName, std::string_view text) {
  std::string_view bare = logFileName.substr(FileNameStart(logFileName));
  return std::string(bare).append(": ").append(text).append(kLogErrorMark).append(kEol);
}

std::string EndLine(const LogClockReading& date, const LogClockReading& time) {
  return kLogEndMark + std::string("\t") + FormatDate(date) + "\t" + FormatTime(time) + std::string(kEol);
}

std::string ResolveLogFileName(const std::string& name, const std::string& executableDir) {
  return IsAbsolutePath(name) ? name : executableDir + name;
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
  std::string executableDir = executablePath_.substr(0, FileNameStart(executablePath_));
  LogFileName = ResolveLogFileName(LogFileName, executableDir);
  // With its parents, as a host's data folder may be missing two levels down; when it cannot be
  // made, the write below tells.
  if (std::string folder = FolderOf(LogFileName); !folder.empty()) CreateFolders(folder);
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
