// The failure a GET raises and its phrases that both clients share.
#include "harvest/http/http_client.h"

namespace sorvik {

EHttpException::EHttpException(int statusCode, std::string reasonPhrase)
    : std::runtime_error(std::to_string(statusCode) + " " + reasonPhrase),
      statusCode_(statusCode),
      reasonPhrase_(std::move(reasonPhrase)) {}

std::string UnsupportedEncodingPhrase(const std::string& encoding) {
  // The server's text, cut short: a status bar line, not a place for whatever the server sends.
  return "Unsupported content encoding \"" + encoding.substr(0, 40) + "\"";
}

}  // namespace sorvik
