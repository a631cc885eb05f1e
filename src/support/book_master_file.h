// The host's book master file on disk, opened for appending one line at a time.
#pragma once

#include <string>
#include <string_view>

namespace sorvik {

// Opened and closed once per book. Open creates the file (mode 0644) when it is missing, keeps
// other writers out while it is open, and cuts an existing file at the first end-of-file byte
// 0x1A among its last 128 bytes so the new line takes its place; the first line written then
// begins with the line end that the file's last line lacks. Every failure throws EFileError
// naming the file and the system's reason.
class TBookMasterFile {
 public:
  explicit TBookMasterFile(std::string path) : path_(std::move(path)) {}
  TBookMasterFile(const TBookMasterFile&) = delete;
  TBookMasterFile& operator=(const TBookMasterFile&) = delete;
  ~TBookMasterFile();

  void Open();
  // The line and its CR LF go out as one piece, so another appender never lands inside it. When
  // the write fails part way (a full disk), the file is cut back to where the line began.
  void WriteLine(std::string_view line);
  void Close();

 private:
  void CutAtEndOfFileMark();
  void SettleLineStart();

  std::string path_;
  int fd_ = -1;
  std::string lineStart_;  // what the next line begins with: "", "\r\n" or "\n"
};

}  // namespace sorvik
