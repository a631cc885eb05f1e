// The local wall clock on Windows.
#include "support/local_time.h"

#include "support/platform/windows_api.h"

namespace sorvik {

TLocalTime LocalTimeNow() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

}  // namespace sorvik
