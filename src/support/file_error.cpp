// The texts of failed file operations.
#include "support/file_error.h"

#include "support/fixed_text.h"

namespace sorvik {
namespace {

const JText kOpen{"%s を開けません"};
const JText kCreate{"%s を作成できません"};
const JText kCreateFolder{"フォルダ %s を作成できません"};
const JText kRead{"%s を読み込めません"};
const JText kWrite{"%s に書き込めません"};
const JText kTruncate{"%s を切り詰められません"};
const JText kClose{"%s を閉じられません"};
const JText kHeldByAnother{"%s は他のプログラムが書き込み中です"};

const std::string& Pattern(TFileAction action) {
  switch (action) {
    case TFileAction::Open:
      return kOpen;
    case TFileAction::Create:
      return kCreate;
    case TFileAction::CreateFolder:
      return kCreateFolder;
    case TFileAction::Read:
      return kRead;
    case TFileAction::Write:
      return kWrite;
    case TFileAction::Truncate:
      return kTruncate;
    case TFileAction::Close:
      return kClose;
    case TFileAction::HeldByAnother:
      break;
  }
  return kHeldByAnother;
}

// The path goes in by hand, not through printf: it may hold "%".
std::string Compose(TFileAction action, const std::string& path, int error, std::uint32_t systemCode) {
  const std::string& pattern = Pattern(action);
  std::string text = pattern;
  text.replace(text.find("%s"), 2, path);
  if (action != TFileAction::HeldByAnother) text.append(": ").append(SystemReason(error, systemCode));
  return text;
}

}  // namespace

EFileError::EFileError(int error, TFileAction action, std::string path, std::uint32_t systemCode)
    : std::system_error(error, std::generic_category()),
      action_(action),
      path_(std::move(path)),
      systemCode_(systemCode) {
  text_ = Compose(action_, path_, error, systemCode_);
}

}  // namespace sorvik
