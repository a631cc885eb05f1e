// BeforeDurableStep for the test executables that watch durable calls: the innermost watch sees each.
#include "durable_step_seam.h"

#include <utility>

namespace sorvik::test {
namespace {

TDurableStepWatch*& Innermost() {
  static TDurableStepWatch* watch = nullptr;
  return watch;
}

}  // namespace

TDurableStepWatch::TDurableStepWatch(TSeen seen) : seen_(std::move(seen)), outer_(Innermost()) { Innermost() = this; }

TDurableStepWatch::~TDurableStepWatch() { Innermost() = outer_; }

}  // namespace sorvik::test

namespace sorvik {

void BeforeDurableStep(TDurableStep step, const std::string& path) {
  if (test::TDurableStepWatch* watch = test::Innermost()) watch->seen_(step, path);
}

}  // namespace sorvik
