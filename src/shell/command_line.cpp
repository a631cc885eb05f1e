// The mode the first argument chooses, and the usage and version texts that "--help" and "--version" print.
#include "shell/command_line.h"

#include <string>
#include <string_view>

#include "support/executable_path.h"
#include "support/version_info.h"

namespace sorvik {
namespace {

// The executable's folder as this start found it, so that a user sees where the master file goes.
std::string UsageText() {
  std::string folder = ExecutableFolder();
  if (folder.empty()) folder = "<folder of sorvik>/";
  return "Usage: sorvik [/c]\n"
         "Harvests the current issue of TRC's new-release pages into the host's book master file.\n"
         "\n"
         "  sorvik            harvest mode: one run at once, its progress in the window, which then closes\n"
         "  sorvik /c         settings mode (\"/c\" in any letter case): the check list of the 40 subject\n"
         "                    categories; the ticks are stored when the window closes\n"
         "  sorvik --help     this text\n"
         "  sorvik --version  the program's version\n"
         "\n"
         "The plug-in's folder lies one level below the host's. Every file is found from the folder of\n"
         "this executable, whatever the current folder is:\n"
         "  " +
         folder +
         "../Quirvo.ini\n"
         "                      the host's settings, read only (DataDir_Text names the data folder);\n"
         "                      without it a harvest says so and reads and writes nothing\n"
         "  " +
         folder +
         "../trc.ini\n"
         "                      the plug-in's settings: category ticks, the page shown, the site root\n"
         "  " +
         folder +
         "../QuirvoMas.csv\n"
         "                      the book master file; lines are only appended\n"
         "  <data folder>/Quirvo.log\n"
         "                      the log\n"
         "  <data folder>/old/sorvik.html\n"
         "                      the index of the last run not stopped or skipped\n"
         "  <data folder>/old/sorvik.resume\n"
         "                      how far the harvest of the current issue has come\n"
         "  <data folder>/old/sorvik.lock\n"
         "                      locked by the run that uses the data folder\n"
         "The data folder is DataDir_Text, else " +
         folder +
         "..\n"
         "Downloaded pages stay in a private folder under $TMPDIR (else /tmp); the window's placement\n"
         "is kept in Tavrel/Quirvo.conf under $XDG_CONFIG_HOME (else ~/.config).\n";
}

std::string VersionText() {
  const std::string path = ExecutablePath();
  TVersion version;
  GetVersionInfo(path, version);
  if (version.FileVersion.empty()) return "Sorvik: no version information in " + path + "\n";
  return version.ProductName + " " + version.FileVersion + " (" + version.CompanyName + ")\n";
}

}  // namespace

// Lower-casing can turn no other character into an ASCII "c", so comparing the two bytes is the
// whole rule, whatever code page the argument came in.
bool IsSettingsMode(std::string_view firstArgument) {
  return firstArgument.size() == 2 && firstArgument[0] == '/' && (firstArgument[1] == 'c' || firstArgument[1] == 'C');
}

bool AnswerInformationRequest(int argc, char** argv, std::FILE* out) {
  if (argc < 2) return false;
  const std::string_view first = argv[1];
  std::string text;
  if (first == "--help") {
    text = UsageText();
  } else if (first == "--version") {
    text = VersionText();
  } else {
    return false;
  }
  std::fwrite(text.data(), 1, text.size(), out);
  std::fflush(out);
  return true;
}

}  // namespace sorvik
