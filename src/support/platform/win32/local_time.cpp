// The local wall clock on Windows.
#include "support/time/local_time.h"

#include "support/platform/win32/windows_api.h"

namespace sorvik {

TLocalTime LocalTimeNow() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

}  // namespace sorvik
