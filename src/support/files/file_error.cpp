// The texts of failed file operations.
#include "support/files/file_error.h"

#include "support/files/shown_path.h"
#include "support/text/log_texts.h"

namespace sorvik {
namespace {

// The action picks a text with "%s" in it, Compose puts the shown path there and, for most
// actions, adds the system's reason, and the EFileError constructor keeps the result for what().
const std::string& Pattern(TFileAction action) {
  switch (action) {
    case TFileAction::Open:
      return kLogCannotOpen;
    case TFileAction::Create:
      return kLogCannotCreate;
    case TFileAction::CreateFolder:
      return kLogCannotCreateFolder;
    case TFileAction::Read:
      return kLogCannotRead;
    case TFileAction::Write:
      return kLogCannotWrite;
    case TFileAction::Truncate:
      return kLogCannotTruncate;
    case TFileAction::Close:
      return kLogCannotClose;
    case TFileAction::NotAFile:
      return kLogNotAFile;
    case TFileAction::HeldByAnother:
      break;
  }
  return kLogHeldByAnother;
}

// The path goes in by hand, not through printf: it may hold "%".
std::string Compose(TFileAction action, const std::string& path, int error, std::uint32_t systemCode) {
  const std::string& pattern = Pattern(action);
  std::string text = pattern;
  // Each pattern must hold "%s": without it find gives npos and replace throws std::out_of_range
  // in place of the file error.
  text.replace(text.find("%s"), 2, ShownPath(path));
  if (action != TFileAction::HeldByAnother && action != TFileAction::NotAFile)
    text.append(": ").append(SystemReason(error, systemCode));
  return text;
}

}  // namespace

EFileError::EFileError(int error, TFileAction action, std::string path, std::uint32_t systemCode)
    : std::system_error(error, std::generic_category()),
      action_(action),
      path_(std::move(path)),
      systemCode_(systemCode) {
  // Built from path_, since `path` has been moved from by now; kept as a member so that what() can
  // stay noexcept and return a pointer that lives as long as the exception.
  text_ = Compose(action_, path_, error, systemCode_);
}

}  // namespace sorvik
