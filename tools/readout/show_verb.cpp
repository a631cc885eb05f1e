// sorvik-inspect show: a code page 932 file Sorvik writes (the master file, the log, an ini) as UTF-8.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "support/text/cp932.h"
#include "verbs.h"

namespace sorvik::inspect {

int RunShow(const Args& args) {
  if (args.size() != 1 || args[0].starts_with("--")) {
    std::fprintf(stderr, "usage: sorvik-inspect show FILE\n");
    return 2;
  }
  std::ifstream in(args[0], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "sorvik-inspect: cannot open %s\n", args[0].c_str());
    return 1;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Lines end in CR LF as Windows writes them; a terminal wants LF alone. A CR inside a line (none
  // of Sorvik's own) stays.
  std::string text = Cp932ToUtf8(bytes);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  return std::ferror(stdout) ? 1 : 0;
}

}  // namespace sorvik::inspect
