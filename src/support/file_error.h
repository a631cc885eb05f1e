// A failed file operation, told the way the user reads it: the file, what could not be done, and why.
#pragma once

#include <string>
#include <system_error>

namespace sorvik {

enum class TFileAction {
  Open,          // "<file> を開けません"
  Create,        // "<file> を作成できません"
  CreateFolder,  // "フォルダ <file> を作成できません"
  Read,          // "<file> を読み込めません"
  Write,         // "<file> に書き込めません"
  Truncate,      // "<file> を切り詰められません"
  Close,         // "<file> を閉じられません"
  HeldByAnother  // "<file> は他のプログラムが書き込み中です"
};

// what() is code page 932: the action's text with the path in it, then ": " and the system's
// reason in English ("/h/QuirvoMas.csv に書き込めません: No space left on device"); a file held
// by another program carries no reason, the text says it all. The reason is never translated:
// the log is code page 932 and the locale's own messages may be in any character set.
class EFileError : public std::system_error {
 public:
  EFileError(int error, TFileAction action, std::string path);
  const char* what() const noexcept override { return text_.c_str(); }
  const std::string& Path() const { return path_; }
  TFileAction Action() const { return action_; }

 private:
  TFileAction action_;
  std::string path_;
  std::string text_;
};

// The system's reason for `error` in English ("No space left on device").
std::string SystemReason(int error);

}  // namespace sorvik
