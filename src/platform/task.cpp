/*
 * Starts coroutine tasks and advances them frame by frame. Start runs a task up to its first wait;
 * each Tick goes through Step, which descends into a child task before it touches the parent. The
 * awaiters leave what they wait for in the promise, where Step reads it and resumes the body once
 * it is over.
 */
#include "platform/task.h"

#include "platform/log.h"

namespace kestrova::platform {

void Task::promise_type::unhandled_exception() {
  // Game logic does not throw; if a task does anyway, it ends here and the
  // game goes on.
  KLOG_ERROR("engine", "a timed task ended with an exception");
}

bool Task::Start(const FrameTime& time) {
  if (!_handle || _handle.done()) return false;
  _handle.promise().time = &time;
  _handle.resume();
  return !_handle.done();
}

bool Task::Tick(const FrameTime& time) {
  if (!_handle || _handle.done()) return false;
  return !Step(_handle, time);
}

// Returns true when `handle` has finished.
bool Task::Step(Handle handle, const FrameTime& time) {
  auto& p = handle.promise();
  if (p.wait == Wait::Child) {
    if (p.child && !Step(p.child, time)) return false;
    if (p.child) {
      p.child.destroy();
      p.child = {};
    }
  } else {
    switch (p.wait) {
      case Wait::NextFrame:
      case Wait::Child:
        break;
      case Wait::Seconds:
        // A wait of 0.5 with frames of 0.2 leaves 0.3, 0.1, then less than zero, so the third tick
        // resumes.
        p.remaining -= time.deltaTime;
        if (p.remaining > 0.0f) return false;
        break;
      case Wait::SecondsRealtime:
        p.remaining -= time.unscaledDeltaTime;
        if (p.remaining > 0.0f) return false;
        break;
      case Wait::Until:
        if (p.until && !p.until()) return false;
        p.until = nullptr;
        break;
    }
  }
  // Must be set before resuming: NextFrame hands the body a reference through this pointer.
  p.time = &time;
  handle.resume();
  return handle.done();
}

bool TaskAwaiter::await_suspend(Task::Handle h) {
  const FrameTime* time = h.promise().time;
  static const FrameTime kNoTime{};
  if (!inner.Start(time ? *time : kNoTime)) return false;  // finished at once: go straight on
  h.promise().wait = Task::Wait::Child;
  // The promise owns the child from here: Step destroys it once finished, or else the promise's
  // destructor does.
  h.promise().child = inner.Release();
  return true;
}

Task DelayByFrameTime(const FrameTime& now, float waitTime, std::function<void()> action) {
  float counter = 0.0f;
  const FrameTime* time = &now;
  // With waitTime 0.5 and frames of 0.25 the counter reaches 0.25, 0.5, 0.75, so the action runs
  // on the third frame after the start.
  while (counter <= waitTime) {
    counter += time->deltaTime;
    time = &(co_await NextFrame{});
  }
  if (action) action();
}

}  // namespace kestrova::platform
