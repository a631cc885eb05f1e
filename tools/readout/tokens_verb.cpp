// sorvik-inspect tokens: the tokenizer's node list of a saved page, for a person or as exact bytes.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "htmlpars/html_parser.h"
#include "raw_escape.h"
#include "support/text/cp932.h"
#include "verbs.h"

namespace sorvik::inspect {
namespace {

void Put(std::string_view s) { std::fwrite(s.data(), 1, s.size(), stdout); }

// For a person: converted to UTF-8 first and escaped after, so a 0x5C that is the second byte of
// a Japanese character (as in "ソ") stays part of it instead of being doubled as a backslash.
std::string Shown(std::string_view cp932) { return EscapeField(Cp932ToUtf8(cp932)); }

void PrintReadable(const THTMLParser& parser) {
  for (const THTMLNode& node : parser.Items) {
    if (const auto tag = AsTag(node)) {
      Put("TAG   " + Shown(tag->Name) + "  <" + Shown(tag->Raw) + ">\n");
      for (const THTMLParam& p : tag->Params) {
        // An attribute written without "=" has no value at all, which an empty "" would hide.
        bool hasValue = std::string_view(p.Raw).find('=') != std::string_view::npos;
        Put("        " + Shown(p.Key) + (hasValue ? " = \"" + Shown(p.Value) + "\"" : "") + "\n");
      }
    } else if (const auto text = AsText(node)) {
      Put("TEXT  \"" + Shown(text->Text) + "\"\n");
    }
  }
}

// Exact bytes, one node or attribute per line; the page's own code page 932 bytes pass through.
void PrintRaw(const THTMLParser& parser) {
  for (const THTMLNode& node : parser.Items) {
    if (const auto tag = AsTag(node)) {
      Put(RawLine({"TAG", tag->Name, tag->Raw}));
      for (const THTMLParam& p : tag->Params) Put(RawLine({"PARAM", p.Key, p.Value, p.Raw}));
    } else if (const auto text = AsText(node)) {
      Put(RawLine({"TEXT", text->Text, text->Raw}));
    }
  }
}

}  // namespace

int RunTokens(const Args& args) {
  std::string file;
  bool raw = false;
  for (const std::string& a : args) {
    if (a == "--raw") {
      raw = true;
    } else if (file.empty() && !a.starts_with("--")) {
      file = a;
    } else {
      std::fprintf(stderr, "usage: sorvik-inspect tokens FILE [--raw]\n");
      return 2;
    }
  }
  if (file.empty()) {
    std::fprintf(stderr, "usage: sorvik-inspect tokens FILE [--raw]\n");
    return 2;
  }
  THTMLParser parser;
  try {
    parser.ParseFile(file);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sorvik-inspect: %s\n", e.what());
    return 1;
  }
  if (raw) {
    PrintRaw(parser);
  } else {
    PrintReadable(parser);
  }
  std::fflush(stdout);
  return std::ferror(stdout) ? 1 : 0;
}

}  // namespace sorvik::inspect
