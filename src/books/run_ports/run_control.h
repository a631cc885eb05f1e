// What the user decides while a run goes on: the Stop and Skip requests, the ticks, and the waits that let them act.
#pragma once

namespace sorvik {

// The window implements this. All calls happen on the GUI thread; the waits handle the window's
// messages, so the button handlers run nested inside them and change what the other calls say.
class TRunControl {
 public:
  virtual ~TRunControl() = default;

  // The Stop and Skip requests (FStopRequested, FSkipRequested); cleared only when a run starts.
  virtual bool StopRequested() const = 0;
  virtual bool SkipRequested() const = 0;
  virtual void ClearRunRequests() = 0;

  // Whether item `index` of the category check list is ticked, read at the moment of asking.
  virtual bool CategoryChecked(int index) const = 0;

  // Lets the window handle its pending messages (button presses, timers, network events).
  virtual void ProcessMessages() = 0;
  // Waits at least `seconds` while the window keeps handling its messages.
  virtual void Wait(double seconds) = 0;
};

}  // namespace sorvik
