// The heap cap of tests: operator new and delete over malloc, each block carrying its size.
#include "allocation_budget.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace sorvik::test {
namespace {

// In front of every block: its size, and whether a budget counted it. Two words keep the block
// itself at the alignment malloc gives.
struct alignas(alignof(std::max_align_t)) THeader {
  std::size_t size;
  bool counted;
};

// The counted blocks' bytes, of every thread, as a budget sees them relative to its start.
std::atomic<long long> gCounted{0};
thread_local TAllocationBudget* tBudget = nullptr;

}  // namespace

TAllocationBudget::TAllocationBudget(std::size_t bytes) : bytes_(bytes), base_(gCounted.load()), outer_(tBudget) {
  tBudget = this;
}

TAllocationBudget::~TAllocationBudget() { tBudget = outer_; }

bool AdmitAllocation(std::size_t bytes) {
  TAllocationBudget* b = tBudget;
  const long long n = static_cast<long long>(bytes);
  const long long live = gCounted.fetch_add(n) + n - b->base_;
  if (live <= static_cast<long long>(b->bytes_)) return true;
  gCounted.fetch_sub(n);
  ++b->refused_;
  return false;
}

namespace {

void* Allocate(std::size_t size, bool nothrow) {
  const bool counted = tBudget != nullptr;
  if (counted && !AdmitAllocation(size)) {
    if (nothrow) return nullptr;
    throw std::bad_alloc();
  }
  void* block = std::malloc(sizeof(THeader) + size);
  if (!block) {
    if (counted) gCounted.fetch_sub(static_cast<long long>(size));
    if (nothrow) return nullptr;
    throw std::bad_alloc();
  }
  auto* h = static_cast<THeader*>(block);
  h->size = size;
  h->counted = counted;
  return h + 1;
}

void Release(void* p) noexcept {
  if (!p) return;
  THeader* h = static_cast<THeader*>(p) - 1;
  if (h->counted) gCounted.fetch_sub(static_cast<long long>(h->size));
  std::free(h);
}

}  // namespace
}  // namespace sorvik::test

void* operator new(std::size_t n) { return sorvik::test::Allocate(n, false); }
void* operator new[](std::size_t n) { return sorvik::test::Allocate(n, false); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return sorvik::test::Allocate(n, true); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return sorvik::test::Allocate(n, true); }
void operator delete(void* p) noexcept { sorvik::test::Release(p); }
void operator delete[](void* p) noexcept { sorvik::test::Release(p); }
void operator delete(void* p, std::size_t) noexcept { sorvik::test::Release(p); }
void operator delete[](void* p, std::size_t) noexcept { sorvik::test::Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { sorvik::test::Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { sorvik::test::Release(p); }
