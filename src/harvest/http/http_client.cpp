// The failure a GET raises and its phrases that both clients share.
#include "harvest/http/http_client.h"

#include "harvest/http/answer_verdict.h"
#include "harvest/http/server_text.h"
#include "harvest/http/web_address.h"
#include "support/files/file_error.h"
#include "support/files/file_io.h"
#include "support/text/number_text.h"

namespace sorvik {

// Holds the part of a GET that does not depend on the transport: the last response's state, the
// page bounds, and the exceptions a failed request ends in. A transport calls ResetResponse first,
// passes body pieces to TakeBody as they arrive, and calls Conclude once its wait is over.
// Failures met on the way travel as exception_ptr values, so that Conclude can raise them outside
// the transport's callbacks.
EHttpException::EHttpException(int statusCode, std::string reasonPhrase, TTransferFailure failure, std::string proxy)
    : std::runtime_error(std::to_string(statusCode) + " " + reasonPhrase),
      statusCode_(statusCode),
      reasonPhrase_(std::move(reasonPhrase)),
      failure_(failure),
      proxy_(std::move(proxy)) {}

std::string UnsupportedEncodingPhrase(const std::string& encoding) {
  // The server's text, cut short: a status bar line, not a place for whatever the server sends.
  return "Unsupported content encoding \"" + ShownServerText(encoding.substr(0, 40)) + "\"";
}

std::string PageTooLargePhrase(const TPageLimits& limits) {
  return "Page larger than " + std::to_string(limits.MaxBytes) + " bytes";
}

std::string PageTooLongPhrase(const TPageLimits& limits) {
  return "Page still arriving after " +
         std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limits.MaxTime).count()) + " s";
}

int ProxyPortNumber(const std::string& port) {
  // "8080" gives 8080, while "70000" is past the port range and gives 0.
  const std::int32_t number = ReadInt(port, 0);
  return number < 0 || number > 65535 ? 0 : number;
}

void THttpClient::SetProxy(const std::string& host, const std::string& port) {
  proxyHost_ = host;
  proxyPort_ = host.empty() ? 0 : ProxyPortNumber(port);
}

void THttpClient::ResetResponse() {
  statusCode_ = 0;
  reasonPhrase_.clear();
  retryAfter_.clear();
  rcvdCount_ = 0;
  finalUrl_ = PercentEncodedAddress(url_);
  started_ = std::chrono::steady_clock::now();
}

EHttpException THttpClient::NoAnswer(TNoAnswer why) {
  // Replaces whatever status was stored, even a 200 whose body then failed, so StatusCode() agrees
  // with the exception returned.
  statusCode_ = 404;
  reasonPhrase_ = ShownServerText(why.Phrase);
  return EHttpException(statusCode_, reasonPhrase_, why.Failure, ProxyName());
}

std::string THttpClient::ProxyName() const {
  return proxyHost_.empty() ? std::string() : ShownServerText(proxyHost_) + ":" + std::to_string(proxyPort_);
}

EHttpException THttpClient::OutOfTime() {
  return NoAnswer({TTransferFailure::PageTooLong, PageTooLongPhrase(limits_)});
}

std::exception_ptr THttpClient::BeyondLimits(std::size_t size) {
  // The piece is counted before it is written: a body of exactly MaxBytes passes, and the piece
  // that would exceed it is refused whole.
  if (rcvdCount_ + static_cast<std::int64_t>(size) > limits_.MaxBytes)
    return std::make_exception_ptr(NoAnswer({TTransferFailure::PageTooLarge, PageTooLargePhrase(limits_)}));
  if (std::chrono::steady_clock::now() - started_ > limits_.MaxTime)
    return std::make_exception_ptr(NoAnswer({TTransferFailure::PageTooLong, PageTooLongPhrase(limits_)}));
  return nullptr;
}

std::exception_ptr THttpClient::TakeBody(const char* data, std::size_t size) {
  if (std::exception_ptr beyond = BeyondLimits(size)) return beyond;
  if (file_) {
    try {
      WriteAll(*file_, {data, size});
    } catch (const EFileError&) {
      // Returns before the count grows, so RcvdCount() leaves out the piece that failed.
      return std::current_exception();
    }
  }
  // Counted ahead of the callback, so OnDocData sees a total that includes this piece.
  rcvdCount_ += static_cast<std::int64_t>(size);
  if (OnDocData) {
    try {
      OnDocData();
    } catch (...) {
      return std::current_exception();
    }
  }
  return nullptr;
}

void THttpClient::Conclude(const std::exception_ptr& failure, bool aborted, int status, std::string reason,
                           const std::optional<TNoAnswer>& noAnswer) {
  // Comes before the status is stored: a failure built by NoAnswer has already set the 404 and its
  // phrase, which must stay.
  if (failure) std::rethrow_exception(failure);
  if (aborted) throw NoAnswer({TTransferFailure::Aborted, kAbortedPhrase});
  statusCode_ = status;
  reasonPhrase_ = ShownServerText(reason);
  // Status 0 means no final head came and falls through to the checks below. A 500 whose body was
  // also cut short is reported as the 500; a 200 cut short goes on to `noAnswer`.
  if (statusCode_ != 0 && !IsPageStatus(statusCode_))
    throw EHttpException(statusCode_, reasonPhrase_, StatusFailure(statusCode_), ProxyName());
  if (noAnswer) throw NoAnswer(*noAnswer);
  if (statusCode_ == 0) throw NoAnswer({TTransferFailure::MalformedAnswer, "No answer from the server"});
}

}  // namespace sorvik
