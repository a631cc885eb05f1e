// What a file handle does alike on both platforms: moving it and letting it go.
#include "support/files/file_primitives.h"

namespace sorvik {

TFileHandle::TFileHandle(TFileHandle&& other) noexcept
    : path_(std::move(other.path_)), mode_(other.mode_), native_(other.native_) {
  other.native_ = kNone;
}

TFileHandle& TFileHandle::operator=(TFileHandle&& other) noexcept {
  if (this != &other) {
    if (IsOpen()) CloseQuietly(native_);
    path_ = std::move(other.path_);
    mode_ = other.mode_;
    native_ = other.native_;
    other.native_ = kNone;
  }
  return *this;
}

std::intptr_t TFileHandle::Release() {
  const std::intptr_t native = native_;
  native_ = kNone;
  return native;
}

TFileHandle::~TFileHandle() {
  if (IsOpen()) CloseQuietly(native_);
}

}  // namespace sorvik
