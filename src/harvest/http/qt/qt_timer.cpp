// The QTimer form of the fetcher's time-out timer.
#include "harvest/http/qt/qt_timer.h"

namespace sorvik {

TQtTimer::TQtTimer() {
  QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
    if (OnTimer) OnTimer();
  });
}

std::unique_ptr<TTimer> NewTimer() { return std::make_unique<TQtTimer>(); }

}  // namespace sorvik
