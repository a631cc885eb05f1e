// A test's hand on every durable call: counted, refused or made the place a run is killed.
#pragma once

#include <functional>
#include <string>

#include "support/files/durable_steps.h"

namespace sorvik::test {

// While a watch lives, `seen` is called with every durable call of its thread's process before the
// call is made (support/files/durable_steps.h); what it throws comes out of the call in place of it. The
// test executable's BeforeDurableStep is replaced for it (linked in through
// sorvik_durable_step_seam's objects).
class TDurableStepWatch {
 public:
  using TSeen = std::function<void(TDurableStep step, const std::string& path)>;
  explicit TDurableStepWatch(TSeen seen);
  ~TDurableStepWatch();
  TDurableStepWatch(const TDurableStepWatch&) = delete;
  TDurableStepWatch& operator=(const TDurableStepWatch&) = delete;

 private:
  friend void sorvik::BeforeDurableStep(TDurableStep step, const std::string& path);
  TSeen seen_;
  TDurableStepWatch* outer_;
};

}  // namespace sorvik::test
