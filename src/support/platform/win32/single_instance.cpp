// The single-instance guard as the named mutex of Windows.
#include "support/desktop/single_instance.h"

#include "support/platform/win32/win32_text.h"

namespace sorvik {
namespace {

// The guard of this process: the name it was taken under and the mutex handle (null while none
// is held). The guard is the mutex's mere existence; it is never owned or waited on, and the
// system removes it when the last handle goes, at the latest when the process ends.
struct Guard {
  std::string name;
  HANDLE mutex = nullptr;
};

Guard& TheGuard() {
  static Guard guard;
  return guard;
}

}  // namespace

// CreateMutexA alone answers both questions at once: it opens the mutex when another copy made
// it and says so, so there is no moment between "is it there" and "make it" for a second copy to
// slip into.
std::string GuardObjectName(const std::string& name) { return name; }

bool CheckSingleInstance(const std::string& name) {
  Guard& guard = TheGuard();
  guard.name = name;
  HANDLE mutex = CreateMutexA(nullptr, FALSE, GuardObjectName(name).c_str());
  if (mutex == nullptr) return false;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return false;
  }
  // A guard taken earlier under another name stays held until the process ends; only the
  // latest one can be released.
  guard.mutex = mutex;
  return true;
}

int SingleInstanceKnockDescriptor() { return -1; }

bool TakeSingleInstanceKnocks() { return false; }

void ReleaseSingleInstance() {
  Guard& guard = TheGuard();
  if (guard.mutex != nullptr) CloseHandle(guard.mutex);
  guard.mutex = nullptr;
  guard.name.clear();
}

}  // namespace sorvik
