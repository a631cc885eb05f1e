// The host's book master file on disk, opened for appending one line at a time.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "support/files/file_primitives.h"

namespace sorvik {

// Opened and closed once per book. Open creates the file (mode 0644) when it is missing, keeps
// other writers out while it is open (the lock of TFileHandle::TryLockExclusive, and on Windows
// a sharing mode that lets others only read), and cuts an existing file at the first end-of-file byte
// 0x1A among its last 128 bytes so the new line takes its place; the first line written then
// begins with the line end that the file's last line lacks. Every failure throws EFileError
// naming the file and the system's reason.
class TBookMasterFile {
 public:
  explicit TBookMasterFile(std::string path) : path_(std::move(path)) {}
  TBookMasterFile(const TBookMasterFile&) = delete;
  TBookMasterFile& operator=(const TBookMasterFile&) = delete;
  ~TBookMasterFile() = default;

  void Open();
  // The line and its CR LF go out as one piece, so another appender never lands inside it. When
  // the write fails part way (a full disk), the file is cut back to where the line began.
  void WriteLine(std::string_view line);
  // The lines go to the disk before the file is let go: the record of an issue's progress, written
  // before the next book's line, counts this one done.
  void Close();

  // One book's line from open to close: `whileOpen` runs once the file is open and locked, before
  // the line is written; a failure anywhere still closes the file before it is passed on.
  static void AppendLine(const std::string& path, std::string_view line, const std::function<void()>& whileOpen = {});

 private:
  static void CutAtEndOfFileMark(TFileHandle& file);
  static std::string LineStartOf(const TFileHandle& file);

  std::string path_;
  TFileHandle file_;
  std::string lineStart_;  // what the next line begins with: "", "\r\n" or "\n"
};

}  // namespace sorvik
