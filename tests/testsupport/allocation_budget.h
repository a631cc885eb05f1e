// A cap on what the heap may hand out within a test, so that a page too large for memory can be shown on a small one.
#pragma once

#include <cstddef>

namespace sorvik::test {

// While a budget lives, what its thread allocates fails with std::bad_alloc as soon as the
// blocks it allocated and has not freed would pass `bytes` together. Blocks of other threads,
// and blocks allocated before the budget began, do not count. The test executable's operator
// new and delete are replaced for it (linked in through sorvik_allocation_budget's objects).
class TAllocationBudget {
 public:
  explicit TAllocationBudget(std::size_t bytes);
  ~TAllocationBudget();
  TAllocationBudget(const TAllocationBudget&) = delete;
  TAllocationBudget& operator=(const TAllocationBudget&) = delete;

  // How many allocations the budget refused.
  std::size_t Refused() const { return refused_; }

 private:
  friend bool AdmitAllocation(std::size_t bytes);
  std::size_t bytes_;
  long long base_;
  std::size_t refused_ = 0;
  TAllocationBudget* outer_;
};

}  // namespace sorvik::test
