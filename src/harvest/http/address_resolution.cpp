// Reference resolution after RFC 3986: split, merge, remove dot segments, put together.
#include "harvest/http/address_resolution.h"

#include <optional>

#include "harvest/http/web_address.h"

namespace sorvik {
namespace {

// Resolves a reference against a base address by cutting both into five components, choosing each
// component from one or the other, and joining the result again. Scheme, authority, query and
// fragment are optional so that an absent one differs from an empty one: "p?" has an empty query
// and keeps its question mark through Split and Recompose. The path is always there, though it may
// be empty.
struct TReference {
  std::optional<std::string> Scheme;
  std::optional<std::string> Authority;
  std::string Path;
  std::optional<std::string> Query;
  std::optional<std::string> Fragment;
};

TReference Split(const std::string& text) {
  TReference r;
  std::size_t at = 0;
  const std::string scheme = AddressScheme(text);
  if (!scheme.empty()) {
    r.Scheme = scheme;
    at = scheme.size() + 1;
  }
  if (text.compare(at, 2, "//") == 0) {
    const std::size_t end = std::min(text.find_first_of("/?#", at + 2), text.size());
    r.Authority = text.substr(at + 2, end - at - 2);
    at = end;
  }
  const std::size_t pathEnd = std::min(text.find_first_of("?#", at), text.size());
  r.Path = text.substr(at, pathEnd - at);
  at = pathEnd;
  if (at < text.size() && text[at] == '?') {
    const std::size_t end = std::min(text.find('#', at), text.size());
    r.Query = text.substr(at + 1, end - at - 1);
    at = end;
  }
  if (at < text.size() && text[at] == '#') r.Fragment = text.substr(at + 1);
  return r;
}

// Section 5.2.4: "." and ".." segments taken out, never climbing above the root.
std::string RemoveDotSegments(std::string in) {
  std::string out;
  while (!in.empty()) {
    if (in.rfind("../", 0) == 0) {
      in.erase(0, 3);
    } else if (in.rfind("./", 0) == 0) {
      in.erase(0, 2);
    } else if (in.rfind("/./", 0) == 0) {
      in.erase(0, 2);
    } else if (in == "/.") {
      in = "/";
    } else if (in.rfind("/../", 0) == 0 || in == "/..") {
      in = in.size() == 3 ? "/" : in.substr(3);
      // Drops the last segment already written, with its slash; with nothing written there is
      // nothing to drop. "/a/b/../c" has "/a/b" written when "/../c" is met, goes back to "/a",
      // and ends as "/a/c".
      const std::size_t last = out.rfind('/');
      out.erase(last == std::string::npos ? 0 : last);
    } else if (in == "." || in == "..") {
      in.clear();
    } else {
      // The search starts at 1 so that a leading slash stays with its segment; without a further
      // slash the whole rest is moved.
      const std::size_t next = in.find('/', 1);
      out += in.substr(0, next);
      in.erase(0, next);
    }
  }
  return out;
}

// Section 5.2.3.
std::string Merge(const TReference& base, const std::string& path) {
  // Without this slash the path would run straight on from the host name when Recompose joins
  // them.
  if (base.Authority && base.Path.empty()) return "/" + path;
  const std::size_t slash = base.Path.rfind('/');
  // Everything after the base's last slash is replaced: "/a/b" with "c" gives "/a/c".
  return (slash == std::string::npos ? std::string() : base.Path.substr(0, slash + 1)) + path;
}

std::string Recompose(const TReference& r) {
  std::string text;
  if (r.Scheme) text += *r.Scheme + ":";
  if (r.Authority) text += "//" + *r.Authority;
  text += r.Path;
  if (r.Query) text += "?" + *r.Query;
  if (r.Fragment) text += "#" + *r.Fragment;
  return text;
}

}  // namespace

std::string ResolveAddress(const std::string& base, const std::string& reference) {
  const TReference b = Split(base);
  const TReference r = Split(reference);
  TReference t;
  if (r.Scheme) {
    t = r;
    t.Path = RemoveDotSegments(r.Path);
  } else {
    t.Scheme = b.Scheme;
    if (r.Authority) {
      t.Authority = r.Authority;
      t.Path = RemoveDotSegments(r.Path);
      t.Query = r.Query;
    } else {
      t.Authority = b.Authority;
      if (r.Path.empty()) {
        t.Path = b.Path;
        // Presence decides, not content: a bare "?" replaces the base's query with an empty one,
        // while an empty reference keeps it.
        t.Query = r.Query ? r.Query : b.Query;
      } else {
        // Merging comes first, so that ".." can act on the base's folders: "/a/b" with "../c"
        // becomes "/a/../c", then "/c".
        t.Path = RemoveDotSegments(r.Path.front() == '/' ? r.Path : Merge(b, r.Path));
        t.Query = r.Query;
      }
    }
  }
  t.Fragment = r.Fragment;
  return Recompose(t);
}

}  // namespace sorvik
