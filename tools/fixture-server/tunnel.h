// The fixture server's CONNECT: a tunnel from a client to another port of this machine.
#pragma once

#include "http_request.h"
#include "responder.h"

namespace sorvik::fixture {

class TConnection;

// Answers CONNECT `req.Target` on a plain connection: records it in the proxy log, connects to
// that port of 127.0.0.1 and passes bytes both ways until either side ends or both stay silent
// for a minute. Only "localhost" and "127.0.0.1" are reached; any other host is refused (403),
// so the fixture never becomes a way out of the machine.
void Tunnel(TConnection& client, const TRequest& req, TServerContext& ctx);

}  // namespace sorvik::fixture
