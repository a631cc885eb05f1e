// The site root and the addresses of the pages a run fetches.
#include "harvest/site_address.h"

#include <cstdio>

#include "support/files/file_names.h"
#include "support/files/path_join.h"
#include "support/settings/ini_file.h"
#include "support/text/jtrim.h"

namespace sorvik {

// Each page address below is the root with a path appended, and each path brings its own leading
// slash, so a root must not end in one. SiteRoot strips slashes from the ini value; this constant
// has none.
const char* const kDefaultSiteRoot = "https://www.trc.co.jp";

std::string PluginIniPath(const TRunHost& host) { return JoinPath(host.ExecutableDir(), kPluginIniFile); }

std::string SiteRoot(const TRunHost& host) {
  std::string root(TrimControls(ReadProfileString(PluginIniPath(host), "Site", "Root", "")));
  if (root.empty()) return kDefaultSiteRoot;
  while (!root.empty() && root.back() == '/') root.pop_back();
  return root;
}

std::string IndexPageUrl(const std::string& root) { return root + "/trc-japa/shinkan.htm"; }

std::string HomePageUrl(const std::string& root) { return root + "/trc-japa/index.asp"; }

std::string IssueSegment(int issueNumber) {
  // Sixteen bytes hold any 32-bit int: at most eleven characters with the sign, plus the
  // terminator.
  char buf[16];
  std::snprintf(buf, sizeof buf, "%4.4d", issueNumber);
  return buf;
}

// Issue 7 with code "01" gives the root followed by "/0007/japa/j_01.htm".
std::string ListPageUrl(const std::string& root, int issueNumber, std::string_view categoryCode) {
  return root + "/" + IssueSegment(issueNumber) + "/japa/j_" + std::string(categoryCode) + ".htm";
}

std::string SkipLineUrl(const std::string& root, int issueNumber) {
  return root + "/" + IssueSegment(issueNumber) + "/japa/t_a.htm";
}

}  // namespace sorvik
