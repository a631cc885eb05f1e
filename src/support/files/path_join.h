// Paths put together with the platform's own separator, so that a path in a message reads as the
// system writes it.
#pragma once

#include <string>
#include <string_view>

namespace sorvik {

// The separator the platform writes between folders: "/" on Linux, "\" on Windows.
extern const char kPathSeparator;

// `folder` followed by `relative`, one separator between them (none added when `folder` is empty
// or already ends in one; one added after a drive's ":", so "D:" joins to its root). `relative`
// is one of the program's own names, written with "/" ("old/sorvik.html", "../trc.ini"); each
// "/" in it becomes kPathSeparator.
std::string JoinPath(std::string_view folder, std::string_view relative);

}  // namespace sorvik
