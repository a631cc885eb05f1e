// The texts of failed file operations.
#include "support/file_error.h"

#include "support/log_texts.h"

namespace sorvik {
namespace {

// Builds the message an EFileError carries: the constructor hands action, path and error number to
// Compose, which takes the action's wording from Pattern, puts the path in and adds the system's
// reason. The text is made once, at construction, so what() only returns a stored string.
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
    case TFileAction::HeldByAnother:
      break;
  }
  return kLogHeldByAnother;
}

// The path goes in by hand, not through printf: it may hold "%".
std::string Compose(TFileAction action, const std::string& path, int error) {
  const std::string& pattern = Pattern(action);
  std::string text = pattern;
  // Each pattern must hold "%s": without it find gives npos and replace throws std::out_of_range
  // in place of the file error.
  text.replace(text.find("%s"), 2, path);
  if (action != TFileAction::HeldByAnother) text.append(": ").append(SystemReason(error));
  return text;
}

}  // namespace

EFileError::EFileError(int error, TFileAction action, std::string path)
    : std::system_error(error, std::generic_category()), action_(action), path_(std::move(path)) {
  text_ = Compose(action_, path_, error);
}

}  // namespace sorvik
