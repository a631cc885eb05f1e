// BeforeDurableStep as the program ships it: nothing happens before a durable call.
#include "support/files/durable_steps.h"

namespace sorvik {

// Nothing else belongs in this file: a test program that defines the function itself links
// without this object file.
void BeforeDurableStep(TDurableStep, const std::string&) {}

}  // namespace sorvik
