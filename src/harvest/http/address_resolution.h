// Resolving a redirect's Location against the address it came from.
#pragma once

#include <string>

namespace sorvik {

// The address `reference` names when read from `base` (RFC 3986, section 5): an absolute address
// as it is (its scheme in small letters), "//host/p" on base's scheme, "/p" on base's host, "p",
// "../p", "?q" or "#f" against base's path, dot segments taken out. Both are percent-encoded
// already. A reference without a fragment keeps none: the fragment never leaves the client.
std::string ResolveAddress(const std::string& base, const std::string& reference);

}  // namespace sorvik
