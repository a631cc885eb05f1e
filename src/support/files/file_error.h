// A failed file operation, told the way the user reads it: the file, what could not be done, and why.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

namespace sorvik {

enum class TFileAction {
  Open,           // "<file> を開けません"
  Create,         // "<file> を作成できません"
  CreateFolder,   // "フォルダ <file> を作成できません"
  Read,           // "<file> を読み込めません"
  Write,          // "<file> に書き込めません"
  Truncate,       // "<file> を切り詰められません"
  Close,          // "<file> を閉じられません"
  HeldByAnother,  // "<file> は他のプログラムが開いています"
  NotAFile        // "<file> は通常のファイルではありません": a pipe, a device, a socket
};

// what() is code page 932: the action's text with the path in it, then ": " and the system's
// reason ("/h/QuirvoMas.csv に書き込めません: No space left on device"); a file held by another
// program, and something that is no file, carry no reason: the text says it all. `error` is an
// errno number, the one the program decides by; `systemCode` is the system's own code behind it
// where that is not the errno number (a Windows error), 0 when there is none, and only chooses the
// reason's words.
class EFileError : public std::system_error {
 public:
  EFileError(int error, TFileAction action, std::string path, std::uint32_t systemCode = 0);
  const char* what() const noexcept override { return text_.c_str(); }
  const std::string& Path() const { return path_; }
  TFileAction Action() const { return action_; }
  std::uint32_t SystemCode() const { return systemCode_; }

 private:
  TFileAction action_;
  std::string path_;
  std::uint32_t systemCode_;
  std::string text_;
};

// The system's reason for a failure, as code page 932 text on one line. Linux: the C library's
// English text for `error` ("No space left on device"), whatever the locale, whose messages may be
// in any character set. Windows: the system's own message for `systemCode` (or, without one, for
// the Windows error that stands for `error`) in the user's language, else in English, else the C
// runtime's English text.
std::string SystemReason(int error, std::uint32_t systemCode = 0);

}  // namespace sorvik
