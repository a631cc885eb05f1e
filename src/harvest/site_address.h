// Where the site lives: the service's address, or the one the plug-in ini names instead.
#pragma once

#include <string>

#include "books/run_ports/run_host.h"

namespace sorvik {

// The service's own site root (scheme and host, no path).
extern const char* const kDefaultSiteRoot;

// Key "Root" of section "Site" in the plug-in ini (PluginIniPath), without a trailing "/"; the
// service's own address when the key is missing or empty. Read anew at every call, like every
// other setting.
std::string SiteRoot(const TRunHost& host);

// The plug-in ini "../trc.ini" from the folder of the window's executable.
std::string PluginIniPath(const TRunHost& host);

// The addresses built on the site root.
std::string IndexPageUrl(const std::string& root);  // the new-release index
std::string HomePageUrl(const std::string& root);   // the service's home page
std::string IssueSegment(int issueNumber);          // at least four digits: 7 gives "0007"
std::string ListPageUrl(const std::string& root, int issueNumber, std::string_view categoryCode);
std::string SkipLineUrl(const std::string& root, int issueNumber);

}  // namespace sorvik
