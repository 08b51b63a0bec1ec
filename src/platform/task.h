// Timed tasks: C++20 coroutines that resume once per frame. A task is started
// on a component, which owns it; it ends when it returns, when it is stopped,
// or when its component is destroyed or its object deactivated.
//
//   Task Blink(Image& image) {
//     for (;;) { co_await WaitForSeconds{0.5f}; image.SetEnabled(!image.IsEnabled()); }
//   }
//
// Awaitables: NextFrame (yields the new frame's time), WaitForSeconds (scaled
// time), WaitForSecondsRealtime (unscaled), WaitUntil (a predicate checked
// every frame) and another Task (runs it to its end first).
#pragma once

#include <coroutine>
#include <functional>
#include <utility>

#include "platform/frame_time.h"

namespace kestrova::platform {

class Task {
 public:
  enum class Wait { NextFrame, Seconds, SecondsRealtime, Until, Child };

  struct promise_type {
    Wait wait = Wait::NextFrame;
    float remaining = 0.0f;
    std::function<bool()> until;
    std::coroutine_handle<promise_type> child;
    const FrameTime* time = nullptr;

    promise_type() = default;
    promise_type(const promise_type&) = delete;
    promise_type& operator=(const promise_type&) = delete;
    ~promise_type() {
      if (child) child.destroy();
    }

    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle handle) : _handle(handle) {}
  Task(Task&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      Reset();
      _handle = std::exchange(other._handle, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { Reset(); }

  bool Valid() const { return static_cast<bool>(_handle); }
  bool Done() const { return !_handle || _handle.done(); }

  // Runs the task until its first wait. Returns true while it still runs.
  bool Start(const FrameTime& time);
  // Advances one frame: resumes the task if what it waits for is over.
  // Returns true while it still runs.
  bool Tick(const FrameTime& time);

  void Reset() {
    if (_handle) _handle.destroy();
    _handle = {};
  }

  Handle Release() { return std::exchange(_handle, {}); }

 private:
  static bool Step(Handle handle, const FrameTime& time);
  Handle _handle;
};

// Waits for the next frame; yields that frame's time.
struct NextFrame {
  const FrameTime* time = nullptr;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) noexcept {
    h.promise().wait = Task::Wait::NextFrame;
    _promise = &h.promise();
  }
  const FrameTime& await_resume() const noexcept { return *_promise->time; }

 private:
  Task::promise_type* _promise = nullptr;
};

struct WaitForSeconds {
  float seconds = 0.0f;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) noexcept {
    h.promise().wait = Task::Wait::Seconds;
    h.promise().remaining = seconds;
  }
  void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
  float seconds = 0.0f;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) noexcept {
    h.promise().wait = Task::Wait::SecondsRealtime;
    h.promise().remaining = seconds;
  }
  void await_resume() const noexcept {}
};

struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const { return condition && condition(); }
  void await_suspend(Task::Handle h) {
    h.promise().wait = Task::Wait::Until;
    h.promise().until = std::move(condition);
  }
  void await_resume() const noexcept {}
};

// `co_await SomeTask(...)` runs the inner task to its end before going on.
struct TaskAwaiter {
  Task inner;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(Task::Handle h);
  void await_resume() const noexcept {}
};

inline TaskAwaiter operator co_await(Task&& task) { return TaskAwaiter{std::move(task)}; }
// `co_await task` on a named task takes it over: `task` is empty afterwards.
inline TaskAwaiter operator co_await(Task& task) { return TaskAwaiter{std::move(task)}; }

// A delay counted in frame time: from `now` (the frame it starts in, which
// counts as its first step) until more than `waitTime` seconds of frames
// have passed, then `action` once. A wait of 0 still takes one frame.
Task DelayByFrameTime(const FrameTime& now, float waitTime, std::function<void()> action);

}  // namespace kestrova::platform
