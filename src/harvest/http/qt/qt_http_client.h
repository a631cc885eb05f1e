// TQtHttpClient: the HTTP client over Qt's network access, waiting in a nested event loop.
#pragma once

#include <QNetworkAccessManager>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harvest/http/http_client.h"

class QEventLoop;
class QNetworkReply;

namespace sorvik {

class TQtHttpClient final : public THttpClient {
 public:
  TQtHttpClient();
  ~TQtHttpClient() override;

  // An empty host also ignores the proxy of the environment (http_proxy) and of the system.
  void SetProxy(const std::string& host, const std::string& port) override;
  void Get() override;
  void Abort() override;

 private:
  void CheckEncoding();
  void DrainBody();
  void Fail(std::exception_ptr error);

  void RetireManager();

  std::unique_ptr<QNetworkAccessManager> manager_;
  // Managers given up with a reply their network thread may still be reading: never destroyed
  // during the run, as destroying one waits for that thread.
  std::vector<QNetworkAccessManager*> retired_;
  QNetworkReply* reply_ = nullptr;  // only while Get() runs
  QEventLoop* loop_ = nullptr;      // the wait of Get(), only while it runs
  bool headReceived_ = false;       // the status line and headers of the current answer came whole
  bool aborted_ = false;
  bool encodingChecked_ = false;
  std::exception_ptr failure_;
  // The most telling problem Qt found with the server's certificate during this request.
  std::optional<TTransferFailure> certificateProblem_;
};

}  // namespace sorvik
