// The mode the first argument chooses, and the usage and version texts that the questions answer.
#include "shell/command_line.h"

#include <string>
#include <string_view>

#include "support/desktop/executable_path.h"
#include "support/files/path_join.h"
#include "support/files/path_style.h"
#include "support/files/shown_path.h"
#include "support/version/version_info.h"

namespace sorvik {
namespace {

// The executable's folder as this start found it, so that a user sees where the master file goes;
// each platform's text names its own program, separators and stores.
std::string UsageText() {
  const bool windows = kHostPathStyle == TPathStyle::Windows;
  std::string folder = ExecutableFolder();
  if (folder.empty()) folder = windows ? "<folder of sorvik.exe>\\" : "<folder of sorvik>/";
  const std::string program = windows ? "sorvik.exe" : "sorvik";
  const std::string pad(program.size(), ' ');
  const auto host = [&folder](const char* name) { return "  " + ShownPath(JoinPath(folder, name)) + "\n"; };
  const auto data = [](const char* name) { return "  " + JoinPath("<data folder>", name) + "\n"; };
  std::string text =
      "Usage: " + program + " [/c]\n" +
      "Harvests the current issue of TRC's new-release pages into the host's book master file.\n"
      "\n"
      "  " +
      program +
      "            harvest mode: one run at once, its progress in the window, which then closes\n"
      "  " +
      program +
      " /c         settings mode (\"/c\" in any letter case): the check list of the 40 subject\n"
      "  " +
      pad +
      "            categories; the ticks are stored when the window closes\n"
      "  " +
      program +
      " --help     this text (also -h and /?)\n"
      "  " +
      program +
      " --version  the program's version\n"
      "\n"
      "The plug-in's folder lies one level below the host's. Every file is found from the folder of\n"
      "this executable, whatever the current folder is:\n" +
      host("../Quirvo.ini") +
      "                      the host's settings, read only (DataDir_Text names the data folder);\n"
      "                      without it a harvest says so and reads and writes nothing\n" +
      host("../trc.ini") +
      "                      the plug-in's settings: category ticks, the page shown, the site root\n" +
      host("../QuirvoMas.csv") + "                      the book master file; lines are only appended\n" +
      data("Quirvo.log") + "                      the log\n" + data("old/sorvik.html") +
      "                      the new-release index of the last run that completed its issue\n" +
      data("old/sorvik.resume") + "                      how far the harvest of the current issue has come\n" +
      data("old/sorvik.lock") + "                      locked by the run that uses the data folder\n" +
      "The data folder is DataDir_Text, else " + ShownPath(JoinPath(folder, "..")) + "\n";
  if (windows) {
    text +=
        "Downloaded pages stay in the user's temporary folder (%TEMP%); the window's placement is kept\n"
        "in the registry under HKEY_CURRENT_USER\\software\\Tavrel\\Quirvo\\TFormDLL.\n";
  } else {
    text +=
        "Downloaded pages stay in a private folder under $TMPDIR (else /tmp); the window's placement\n"
        "is kept in Tavrel/Quirvo.conf under $XDG_CONFIG_HOME (else ~/.config).\n";
  }
  return text;
}

std::string VersionText() {
  const std::string path = ExecutablePath();
  TVersion version;
  // The result arrives in version; an empty FileVersion is what the next line takes as a sign that
  // nothing was found, and the message then names the file that was looked at.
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

TInformationRequest InformationRequestOf(std::string_view firstArgument) {
  if (firstArgument == "-h" || firstArgument == "--help" || firstArgument == "/?") return TInformationRequest::Help;
  if (firstArgument == "--version") return TInformationRequest::Version;
  return TInformationRequest::None;
}

std::string InformationText(TInformationRequest request) {
  return request == TInformationRequest::Version ? VersionText() : UsageText();
}

bool AnswerInformationRequest(int argc, char** argv, std::FILE* out) {
  if (argc < 2) return false;
  const TInformationRequest request = InformationRequestOf(argv[1]);
  if (request == TInformationRequest::None) return false;
  const std::string text = InformationText(request);
  std::fwrite(text.data(), 1, text.size(), out);
  std::fflush(out);
  return true;
}

}  // namespace sorvik
