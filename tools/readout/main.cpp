// sorvik-inspect: shows how Sorvik reads a saved page, for the day a page stops being read right.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "verbs.h"

namespace {

// Picks the verb named by the first argument from one table and runs it with the remaining
// arguments, its return value becoming the exit code. The usage text is printed from the same
// table, so a row added there is both callable and listed. A missing or unknown verb prints that
// text and gives 2; a standard exception that leaves a verb gives 1.
struct Verb {
  const char* name;
  int (*run)(const sorvik::inspect::Args&);
  const char* usage;
};

const Verb kVerbs[] = {
    {"show", sorvik::inspect::RunShow,
     "show FILE                    a code page 932 file (QuirvoMas.csv, Quirvo.log, an ini) as UTF-8"},
    {"tokens", sorvik::inspect::RunTokens, "tokens FILE [--raw]          the tokenizer's node list of a saved page"},
    {"list", sorvik::inspect::RunList,
     "list FILE [--raw]            the entries a saved list page hands to the writer"},
    {"detail", sorvik::inspect::RunDetail,
     "detail FILE [--title T] [--second-line S] [--raw]\n"
     "                                             the book record read from a saved detail page"},
    {"line", sorvik::inspect::RunLine,
     "line FILE|- --list-line L --category N --date YYYYMMDD [--title T] [--second-line S] [--url U] [--raw]\n"
     "                                             the book master line for one book, written nowhere;\n"
     "                                             N is the category's place in the check list, 0 to 39\n"
     "                                             (0 is code 10, 19 code 0), not its code"},
};

int Usage() {
  std::fprintf(stderr, "usage: sorvik-inspect VERB ...\n");
  for (const Verb& v : kVerbs) std::fprintf(stderr, "  sorvik-inspect %s\n", v.usage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before args is built: without a verb, argv + 2 would lie past argv + argc. With a
  // verb alone the range is empty.
  if (argc < 2) return Usage();
  sorvik::inspect::Args args(argv + 2, argv + argc);
  for (const Verb& v : kVerbs) {
    if (std::strcmp(argv[1], v.name) == 0) {
      try {
        return v.run(args);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "sorvik-inspect: %s\n", e.what());
        return 1;
      }
    }
  }
  return Usage();
}
