// Timers: WM_TIMER to a frame at a steady interval, run by FLTK's timeouts.
#include <FL/Fl.H>
#include <limits.h>

#include <algorithm>
#include <map>
#include <memory>

#include "pm_layer.h"

namespace pm {

namespace {

struct Timer {
  HWND hwnd;
  ULONG id;
  ULONG interval;  // as asked for
  double seconds;  // as run
};
std::map<std::pair<HWND, ULONG>, std::unique_ptr<Timer>> timers;

// An interval of 0 would make FLTK fire continuously and burn a processor:
// no timer runs faster than this.
const ULONG MIN_INTERVAL_MS = 32;
// FLTK's X event wait takes its timeout as whole milliseconds in an int;
// a longer interval is clamped to that.
const ULONG MAX_INTERVAL_MS = INT_MAX;

void TimerFired(void *data)
{
  auto *t = static_cast<Timer *>(data);
  Fl::repeat_timeout(t->seconds, TimerFired, t);
  WinSendMsg(t->hwnd, WM_TIMER, MPFROMLONG(t->id), MPVOID);
}

}  // namespace

void StopTimersOf(HWND h)
{
  for (auto it = timers.begin(); it != timers.end();) {
    if (it->first.first == h) {
      Fl::remove_timeout(TimerFired, it->second.get());
      it = timers.erase(it);
    } else {
      ++it;
    }
  }
}

void StopAllTimers()
{
  for (auto &[key, t] : timers) Fl::remove_timeout(TimerFired, t.get());
  timers.clear();
}

ULONG TimerInterval(HWND hwnd, ULONG id)
{
  auto it = timers.find({hwnd, id});
  return it == timers.end() ? 0 : it->second->interval;
}

}  // namespace pm

using namespace pm;

ULONG WinStartTimer(HAB, HWND hwnd, ULONG id, ULONG timeout)
{
  if (!Find(hwnd, Kind::Frame) || id == 0) return 0;
  ULONG ms = std::clamp(timeout, MIN_INTERVAL_MS, MAX_INTERVAL_MS);
  auto &slot = timers[{hwnd, id}];
  if (slot) {
    Fl::remove_timeout(TimerFired, slot.get());
  } else {
    slot = std::make_unique<Timer>();
  }
  slot->hwnd = hwnd;
  slot->id = id;
  slot->interval = timeout;
  slot->seconds = ms / 1000.0;
  Fl::add_timeout(slot->seconds, TimerFired, slot.get());
  return id;
}

BOOL WinStopTimer(HAB, HWND hwnd, ULONG id)
{
  auto it = timers.find({hwnd, id});
  if (it == timers.end()) return FALSE;
  Fl::remove_timeout(TimerFired, it->second.get());
  timers.erase(it);
  return TRUE;
}
