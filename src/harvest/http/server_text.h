// ShownServerText: a server's own text (a reason phrase, a coding's name) made safe for the log and the window.
#pragma once

#include <cstddef>
#include <string>

namespace sorvik {

// How much of a server's text is shown: a reason phrase is a few words; anything longer is a
// server gone wrong, and a line of the log or the status bar is no place for it.
inline constexpr std::size_t kMaxShownServerText = 200;

// `text` as it may be shown: every byte below 0x20 and 0x7F a blank (a bare CR would start a
// forged line in an editor that takes it as a line end; a NUL or an ESC would cut or colour the
// line), and at most kMaxShownServerText bytes, cut before a double-byte character rather than
// inside it, with "..." after a cut. Code page 932 text keeps its bytes: none of its trail bytes
// is a control byte.
std::string ShownServerText(const std::string& text);

}  // namespace sorvik
