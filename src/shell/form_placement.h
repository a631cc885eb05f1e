// Keeps a window's position, size and state between starts, in the host application's settings.
#pragma once

#include <QString>

class QWidget;

namespace sorvik {

// Stored in the placement store (support/placement_store.h) under the host's key, subkey named
// after the window's class, as the seven values "FormVersion", "Flags", "ShowCmd", "PixelsPerInch", "MinMaxPos",
// "NormPos", "Visible".
class TFormPlacement {
 public:
  TFormPlacement(QWidget& window, QString group) : window_(window), group_(std::move(group)) {}

  // Applies the stored placement before the window is first shown; nothing stored keeps the
  // window where it was designed to open.
  void Restore();
  // Stores the placement; once per close request, and at destruction when no close came.
  void Save();
  bool Saved() const { return saved_; }
  void ResetSaved() { saved_ = false; }

 private:
  QWidget& window_;
  QString group_;
  bool saved_ = false;
};

}  // namespace sorvik
