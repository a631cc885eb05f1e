// The address rules both HTTP clients share: which schemes are fetched, how the bytes go on the wire.
#pragma once

#include <string>

namespace sorvik {

// The scheme of `url` in small letters ("http" for "HTTP://x"), or "" when it names none.
std::string AddressScheme(const std::string& url);

// Only the web is fetched: an address taken from a downloaded page must never copy a local
// file (file:) or anything else into the book master file.
bool IsWebScheme(const std::string& scheme);

// A redirect that would send the request in the clear after it was asked for over TLS.
bool IsInsecureRedirect(const std::string& fromScheme, const std::string& toScheme);

// The reason phrases of the addresses we refuse.
std::string UnsupportedSchemePhrase(const std::string& scheme);
inline constexpr const char* kInsecureRedirectPhrase = "Insecure redirect";
inline constexpr const char* kInvalidAddressPhrase = "Invalid address";

// Addresses come from pages in code page 932; their bytes outside printable ASCII go on the wire
// percent-encoded, which the server decodes back to the same bytes.
std::string PercentEncodedAddress(const std::string& url);

// The path of `url`: from the first "/" after its host up to a "?" or "#"; "/" when it has none.
// Two addresses with the same path name the same page, whatever their scheme, host or query.
std::string AddressPath(const std::string& url);

}  // namespace sorvik
