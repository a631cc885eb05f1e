// TWinInetClient: the HTTP client over WinINet; a worker does the blocking calls while the GUI thread serves its
// messages.
#pragma once

#include "support/platform/win32/windows_api.h"

#include <exception>
#include <memory>
#include <string>

#include "harvest/http/http_client.h"

namespace sorvik {

struct TTransfer;

// One request at a time. Its blocking WinINet calls run on a worker thread of their own; the
// worker hands each piece of the body to the GUI thread through a message to a message-only
// window, and the GUI thread writes it, counts it and raises OnDocData. So every loop that serves
// the GUI thread's messages (the fetch's own wait, the pause wait, the one-second wait) moves the
// transfer on, as the window's other events do, and nothing of the body is ever touched by two
// threads. WinINet's cache, cookies, log-on dialogs, automatic redirects and the system's proxy
// are all kept out of the way: the request carries the headers that THttpClient names.
class TWinInetClient final : public THttpClient {
 public:
  TWinInetClient();
  ~TWinInetClient() override;

  void Get() override;
  void Abort() override;

 private:
  static LRESULT CALLBACK NoticeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // Writes what the worker has delivered so far, on the GUI thread.
  void TakeDelivered();
  void Fail(std::exception_ptr error);
  bool Over() const { return ended_ || aborted_ || failure_; }

  HWND notices_ = nullptr;               // the worker's messages arrive here
  std::shared_ptr<TTransfer> transfer_;  // only while Get() runs
  bool ended_ = false;                   // the worker's last word has been taken
  bool aborted_ = false;
  std::exception_ptr failure_;
};

}  // namespace sorvik
