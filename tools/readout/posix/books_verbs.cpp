// sorvik-inspect list, detail and line: what the book code reads from saved pages, and the line it would write.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "books/book_fields.h"
#include "books/book_master_writer.h"
#include "books/categories.h"
#include "books/detail_page.h"
#include "books/list_page_scanner.h"
#include "books/page_files.h"
#include "books/run_ports/quiet_run_form.h"
#include "raw_escape.h"
#include "support/files/file_primitives.h"
#include "support/files/temp_dir.h"
#include "support/text/cp932.h"
#include "support/time/date_time.h"
#include "verbs.h"

namespace sorvik::inspect {
namespace {

void Put(std::string_view s) { std::fwrite(s.data(), 1, s.size(), stdout); }

// For a person: UTF-8 first, escaped after, so a 0x5C second byte stays part of its character.
std::string Shown(std::string_view cp932) { return EscapeField(Cp932ToUtf8(cp932)); }
std::string Quoted(std::string_view cp932) { return "\"" + Shown(cp932) + "\""; }

int Finish() {
  std::fflush(stdout);
  return std::ferror(stdout) ? 1 : 0;
}

// FILE, --raw and the options named in `valued` (each followed by its value, in UTF-8).
struct Parsed {
  std::string file;
  bool raw = false;
  std::map<std::string, std::string> options;
  bool ok = true;
};

Parsed Parse(const Args& args, std::initializer_list<std::string_view> valued) {
  Parsed p;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool known = false;
    for (std::string_view v : valued) known = known || a == v;
    if (a == "--raw") {
      p.raw = true;
    } else if (known && i + 1 < args.size()) {
      p.options[a] = args[++i];
    } else if (p.file.empty() && (a == "-" || !a.starts_with("--"))) {
      p.file = a;
    } else {
      p.ok = false;
    }
  }
  if (p.file.empty()) p.ok = false;
  return p;
}

int Usage(const char* usage) {
  std::fprintf(stderr, "usage: sorvik-inspect %s\n", usage);
  return 2;
}

// The window as the inspect verbs need it: never stopped, nothing shown, no wait, and a "fetch"
// that copies one saved page (or fails, for "-").
class TInspectForm : public TQuietRunForm {
 public:
  explicit TInspectForm(std::string page = "-") : page_(std::move(page)) {}

  int DownloadFile(const std::string&, const std::string& fileName) override {
    if (page_ == "-") return 0;
    std::ifstream in(page_, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + page_);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + fileName);
    return static_cast<int>(bytes.size());
  }

 private:
  std::string page_;
};

// Keeps the line instead of appending it to a master file.
class TCapturedLine : public TBookLineSink {
 public:
  void Append(std::string_view line) override { line_.assign(line); }
  const std::string& Line() const { return line_; }

 private:
  std::string line_;
};

// A detail page file of this process's own, removed however the verb ends.
class TScratchPage {
 public:
  TScratchPage() : path_(GetTempDir() + "inspect-" + std::to_string(getpid()) + "-" + kDetailPageFile) {}
  ~TScratchPage() { RemoveFileEntry(path_); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

std::string Option(const Parsed& p, const std::string& key) {
  auto it = p.options.find(key);
  return it == p.options.end() ? std::string{} : Utf8ToCp932(it->second);
}

// "YYYYMMDD" as a day count; throws for anything that is not a date.
double ReadDate(const std::string& text) {
  if (text.size() != 8 || text.find_first_not_of("0123456789") != std::string::npos) {
    throw std::invalid_argument("--date wants YYYYMMDD, not " + text);
  }
  return EncodeDate(std::stoi(text.substr(0, 4)), std::stoi(text.substr(4, 2)), std::stoi(text.substr(6, 2)));
}

int ReadCategory(const std::string& text) {
  if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(text) >= kCategoryCount) {
    throw std::invalid_argument(
        "--category wants the category's place in the check list, 0 to 39 (not its code), not " + text);
  }
  return std::stoi(text);
}

}  // namespace

int RunList(const Args& args) {
  constexpr const char* kUsage = "list FILE [--raw]";
  Parsed p = Parse(args, {});
  if (!p.ok || p.file == "-") return Usage(kUsage);
  TInspectForm form;
  TRunState state(form);
  ScanListFile(p.file, "", state, [&](const std::string& line, const std::string&, TRunState& s) {
    const TBookData& b = s.Book;
    if (p.raw) {
      Put(RawLine({"ENTRY", b.DetailUrl, b.Title, b.SecondLine, line}));
    } else {
      Put("ENTRY  " + Shown(b.DetailUrl) + "  " + Quoted(b.Title) + "  " + Quoted(b.SecondLine) + "  " + Quoted(line) +
          "\n");
    }
  });
  return Finish();
}

int RunDetail(const Args& args) {
  constexpr const char* kUsage = "detail FILE [--title T] [--second-line S] [--raw]";
  Parsed p = Parse(args, {"--title", "--second-line"});
  if (!p.ok || p.file == "-") return Usage(kUsage);
  TInspectForm form;
  TRunState state(form);
  state.Book.Title = Option(p, "--title");
  state.Book.SecondLine = Option(p, "--second-line");
  if (!FileExists(p.file)) throw std::runtime_error("no such file: " + p.file);
  ParseDetailPage(state, p.file);
  for (const TBookField& f : BookFields(state.Book)) {
    if (p.raw) {
      Put(RawLine({"FIELD", f.Name, f.Value}));
    } else {
      std::string name(f.Name);
      name.resize(16, ' ');
      Put("FIELD  " + name + (f.Number ? f.Value : Quoted(f.Value)) + "\n");
    }
  }
  return Finish();
}

int RunLine(const Args& args) {
  constexpr const char* kUsage =
      "line FILE|- --list-line L --category N --date YYYYMMDD [--title T] [--second-line S] [--url U] [--raw]\n"
      "  N: the category's place in the check list, 0 to 39 (0 is code 10, 19 code 0), not its code";
  Parsed p = Parse(args, {"--list-line", "--category", "--date", "--title", "--second-line", "--url"});
  if (!p.ok || !p.options.contains("--list-line") || !p.options.contains("--category") ||
      !p.options.contains("--date")) {
    return Usage(kUsage);
  }
  if (p.file != "-" && !FileExists(p.file)) throw std::runtime_error("no such file: " + p.file);
  TInspectForm form(p.file);
  TRunState state(form);
  state.ReleaseDate = ReadDate(p.options["--date"]);
  state.Book.Title = Option(p, "--title");
  state.Book.SecondLine = Option(p, "--second-line");
  state.Book.DetailUrl = Option(p, "--url");
  const std::string category = CategoryNames[ReadCategory(p.options["--category"])].str();

  TScratchPage page;
  TCapturedLine sink;
  WriteBookRecord(Option(p, "--list-line"), category, state, sink, page.Path());
  if (p.raw) {
    Put(RawLine({"LINE", sink.Line()}));
  } else if (!sink.Line().empty()) {
    Put(Shown(sink.Line()) + "\n");
  }
  return Finish();
}

}  // namespace sorvik::inspect
