// The desktop's "open" action for a document or a web address.
#pragma once

#include <string>

namespace sorvik {

// Asks the desktop to open `target` (a web address, or a local path in code page 932): a web page
// in the user's browser, a file in the program registered for it. Returns at once; failures are
// silent, and without a running GUI application nothing happens.
void OpenDocument(const std::string& target);

}  // namespace sorvik
