// Paths as a message shows them: "plugin\..\QuirvoMas.csv" read as the folder it leads to.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "support/files/path_style.h"

namespace sorvik {

// `path` with each "<name><separator>.." taken out, so that a user reads the folder meant
// ("C:\Q7\plugin\..\QuirvoMas.csv" shows as "C:\Q7\QuirvoMas.csv"), written with the style's
// separator. Only where that names what the system opens: Windows takes ".." by the text, while
// on Linux ".." after a symbolic link to a folder leads to the link target's parent, so a name that
// `isLink` says is a link keeps its "..". A path without ".." is returned as it is, as is a UNC
// path; the file-system root is never gone above.
std::string ShownPathIn(TPathStyle style, std::string_view path, const std::function<bool(const std::string&)>& isLink);

// ShownPathIn for this platform, asking the file system which names are links.
std::string ShownPath(std::string_view path);

}  // namespace sorvik
