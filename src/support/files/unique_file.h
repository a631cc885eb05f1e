// A new file beside another, under a name nobody can have planted ahead.
#pragma once

#include <string>

#include "support/files/file_primitives.h"

namespace sorvik {

// Creates `stem` followed by "." and six random letters and digits, new (a file, a link or a
// folder already under the name is never opened: another name is tried), and gives its handle;
// `name` receives the name. So a link planted where the file will be cannot lead a write
// elsewhere, and no two writers share one file. Throws EFileError (TFileAction::Create) when no
// file can be made there.
TFileHandle CreateUniqueFile(const std::string& stem, std::string& name, TOpenMode mode = TOpenMode::CreateNew);

}  // namespace sorvik
