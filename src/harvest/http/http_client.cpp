// The failure a GET raises; the same on every platform.
#include "harvest/http/http_client.h"

namespace sorvik {

EHttpException::EHttpException(int statusCode, std::string reasonPhrase)
    : std::runtime_error(std::to_string(statusCode) + " " + reasonPhrase),
      statusCode_(statusCode),
      reasonPhrase_(std::move(reasonPhrase)) {}

}  // namespace sorvik
