// TLogFile: the plain text log, appended one line at a time, with start and end marks.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace sorvik {

// One reading of the local wall clock.
struct LogClockReading {
  int Year = 0;
  int Month = 0;
  int Day = 0;
  int Hour = 0;  // 0 to 23
  int Minute = 0;
  int Second = 0;
};
using LogClock = std::function<LogClockReading()>;

LogClockReading LocalClockNow();

// The lines of the log, each ended by CR LF, as code page 932 bytes.
// "--- START ---" TAB "yyyy-mm-dd hh:nn:ss", then "Version " and the file version.
std::string StartBlock(const LogClockReading& now, std::string_view fileVersion);
// The text unchanged.
std::string MessageLine(std::string_view text);
// "<file name of the log>: <text> (C.ERROR)", the file name being what follows the last separator
// (FileNameStart of support/files/files.h).
std::string ErrorLine(std::string_view logFileName, std::string_view text);
// "--- END ---" TAB "yyyy-mm-dd" TAB "hh:nn:ss" (24-hour clock), date and time from two readings.
std::string EndLine(const LogClockReading& date, const LogClockReading& time);

// A name that is not absolute (IsAbsolutePath of support/files/files.h) is taken as relative to the
// program's folder `executableDir` (which ends in a separator).
std::string ResolveLogFileName(const std::string& name, const std::string& executableDir);

class TLogFile {
 public:
  // The local clock and the running program's own executable.
  TLogFile();
  // For tests: a given clock, and the executable whose folder anchors relative names and whose
  // version information gives the version line.
  TLogFile(LogClock clock, std::string executablePath);
  // Writes the end line when the log is on; a failure of that write is dropped, as the program
  // is ending and has nowhere to report it.
  ~TLogFile();
  TLogFile(const TLogFile&) = delete;
  TLogFile& operator=(const TLogFile&) = delete;

  bool Active() const { return FActive; }
  // true: switches on and writes the start block (two start blocks when set twice), making the
  // log's folder with its parents when missing. When the start block cannot be written, the log
  // switches itself off and nothing is raised.
  // false: writes the end line while on, then switches off. Raises std::system_error when the end
  // line cannot be written (the log then stays on).
  void SetActive(bool value);

  // Appends one message line, or with `error` one error line. Returns false, touching nothing,
  // when the log is off or has no name; raises std::system_error when the file cannot be written.
  bool WriteLog(const std::string& text, bool error);

  // Path of the log file, a plain field: it takes effect at the next write. Switching on turns a
  // relative name into a full one here.
  std::string LogFileName;

 private:
  void WriteStartMark();
  void WriteEndMark();
  bool HasName() const;

  bool FActive = false;
  LogClock clock_;
  std::string executablePath_;
};

}  // namespace sorvik
