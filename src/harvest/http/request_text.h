// The bytes of the requests the Qt build's client sends: a page's GET, and the CONNECT of a tunnel through a proxy.
#pragma once

#include <string>

#include "harvest/http/address_parts.h"

namespace sorvik {

// A GET of `address` with the fetcher's headers (User-Agent, Accept, "Accept-Encoding:
// identity") and nothing else beside Host: no cookie, no cache control, no language. To a proxy
// (`toProxy`) the target is the whole address; else its path and query.
std::string GetRequestText(const TAddressParts& address, bool toProxy);

// The request that asks an HTTP proxy for a tunnel to `address`'s host and port.
std::string ConnectRequestText(const TAddressParts& address);

}  // namespace sorvik
