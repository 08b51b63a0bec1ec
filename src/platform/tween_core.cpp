/*
 * Turns a running time into displayed values and callbacks for tweens and for sequences of them. A
 * move enters through Goto(), which blocks re-entry and calls Step(); Step() clamps the time,
 * handles the delay and the first start, calls Render() and then decides whether the end was
 * reached. A plain tween renders one value, while a sequence walks a playhead loop by loop and
 * calls Goto() on its children, so nesting recurses through the same path. Sequences must be built
 * before their first move, because that move sets `entered` and closes editing.
 */
#include "platform/tween_core.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "platform/log.h"

namespace kestrova::platform::tween_detail {

Callback MakeCallback(std::function<void()> function) {
  // An empty function becomes a null callback, so Fire() needs only a pointer test.
  if (!function) return nullptr;
  return std::make_shared<const std::function<void()>>(std::move(function));
}

void Core::Fire(const Callback& callback) {
  if (!callback) return;
  const Callback keep = callback;  // the call may replace the slot it came from
  (*keep)();
}

// ---- Core ----

bool Core::IsActive() const {
  if (killed || completed) return false;
  if (!nested) return true;
  // The link to the sequence is weak, so a nested tween turns inactive once its sequence is
  // destroyed, killed or completed, at any depth.
  const auto owner = parent.lock();
  return owner && owner->IsActive();
}

bool Core::IsPlaying() const {
  if (!IsActive()) return false;
  if (!nested) return !paused;
  const auto owner = parent.lock();
  return owner && owner->IsPlaying();
}

double Core::LoopedLength() const {
  const double length = Length();
  // Tested before the endless case, so a zero-length tween has a finite total even with loops =
  // -1.
  if (length <= 0.0) return 0.0;
  if (loops < 0) return std::numeric_limits<double>::infinity();
  return length * std::max(loops, 1);
}

double Core::LoopTime() const {
  const double length = Length();
  const double looped = std::max(0.0, time - delay);
  if (length <= 0.0) return 0.0;
  // Without this, a finished tween would wrap to 0: length 2, 3 loops, looped 6 gives 6 - 3 * 2 =
  // 0 instead of 2.
  if (!Endless() && looped >= LoopedLength()) return length;
  return looped - std::floor(looped / length) * length;
}

int Core::CompletedLoops() const {
  const double length = Length();
  const double looped = std::max(0.0, time - delay);
  if (length <= 0.0) return _atEnd ? std::max(loops, 1) : 0;
  const double done = std::floor(looped / length);
  // The limit is applied while still a double, since converting an out-of-range value to int is
  // undefined.
  if (!Endless()) return static_cast<int>(std::min(done, static_cast<double>(std::max(loops, 1))));
  return static_cast<int>(std::min(done, static_cast<double>(INT_MAX)));
}

float Core::Eased(float u) const { return curve ? curve->Evaluate(u) : EaseValue(ease, u); }

void Core::Goto(double target, bool callbacks) {
  // A callback of this tween that moves it again is ignored; one that
  // completes it is carried out once the current move is over.
  if (_busy || !IsActive()) return;
  _busy = true;
  Step(target, callbacks);
  _busy = false;
  if (_completeRequested) {
    _completeRequested = false;
    CompleteNow();
  }
}

void Core::Step(double target, bool callbacks) {
  if (!Alive()) {
    killed = true;  // the target went away: stop without a word
    return;
  }
  const double total = TotalTime();
  // std::clamp would let NaN through, and it would then stick in `time`; staying put keeps the
  // state usable.
  if (std::isnan(target)) target = time;
  target = std::clamp(target, 0.0, total);
  entered = true;
  time = target;

  if (target < delay) {
    // Still waiting. A nested tween moved back before its start shows its
    // start again.
    if (started && _renderedAt > 0.0) {
      Render(_renderedAt, 0.0, false, callbacks);
      _renderedAt = 0.0;
    }
    _atEnd = false;
    return;
  }

  if (!started) {
    started = true;
    Begin();
    if (callbacks) {
      Fire(onStart);
      // Each callback may kill this tween, so activity is tested again before anything more is
      // written or fired.
      if (!IsActive()) return;
    }
  }

  const double to = target - delay;
  const bool inclusive = _renderedAt < 0.0;
  const double from = inclusive ? 0.0 : _renderedAt;
  _renderedAt = to;
  Render(from, to, inclusive, callbacks);
  if (!IsActive()) return;
  if (callbacks) {
    Fire(onUpdate);
    if (!IsActive()) return;
  }

  const bool atEnd = !Endless() && target >= total;
  if (!atEnd) {
    _atEnd = false;
    return;
  }
  // Staying at the end doesn't fire onComplete twice. Moving back clears the flag, so a nested
  // tween can report its end again on a later pass.
  if (_atEnd) return;
  _atEnd = true;
  // Set before the callbacks run, so they already see an inactive tween. A nested one stays active
  // because its sequence may move it back.
  if (!nested) completed = true;
  if (callbacks) {
    Ended();
    Fire(onComplete);
  }
}

void Core::Render(double from, double to, bool, bool) {
  const double length = Length();
  if (length <= 0.0) {
    Finish(true);
    return;
  }
  if (!Endless() && to >= LoopedLength()) {
    // The exact value the last loop ends on.
    Finish(!(loopType == LoopType::Yoyo && std::max(loops, 1) % 2 == 0));
    return;
  }
  double loop = std::floor(to / length);
  double pos = to - loop * length;
  // With length 2, moving forward to 4 gives loop 2, position 0, which becomes loop 1, position 2.
  // A restarting tween then shows its end value instead of jumping to its start.
  if (to >= from && loop > 0.0 && pos <= 0.0) {
    // Arriving exactly on a loop boundary: the end of the loop just played.
    loop -= 1.0;
    pos = length;
  }
  float u = static_cast<float>(std::clamp(pos / length, 0.0, 1.0));
  if (loopType == LoopType::Yoyo && std::fmod(loop, 2.0) != 0.0) u = 1.0f - u;
  Evaluate(u);
}

void Core::CompleteNow() {
  if (nested || !IsActive()) return;
  if (_busy) {
    _completeRequested = true;
    return;
  }
  if (Endless()) {
    // Endless loops complete at the end of the loop being played.
    const double played = std::max(0.0, time - delay) / Length();
    // Fixing the loop count makes the total finite, so Goto() can reach it. With length 2 and 5
    // seconds played, ceil(2.5) gives 3 loops and an end at 6.
    loops = static_cast<int>(std::clamp(std::ceil(played), 1.0, static_cast<double>(INT_MAX)));
  }
  Goto(TotalTime(), true);
}

void Core::Rewind() {
  if (killed) return;
  if (!Alive()) {
    killed = true;
    return;
  }
  // `started` stays set, so replaying neither reads the start values again, adds a relative end
  // twice, nor fires onStart again.
  if (started) Finish(false);
  time = 0.0;
  entered = false;
  _renderedAt = -1.0;
  _atEnd = false;
}

// ---- SequenceCore ----

bool SequenceCore::CanEdit(const char* operation) const {
  if (IsActive() && !entered && !nested) return true;
  KLOG_WARN("tween", "Sequence::{}: a sequence can only be built before it plays and before it is nested", operation);
  return false;
}

bool SequenceCore::Adopt(const std::shared_ptr<Core>& tween, const char* operation) {
  if (!CanEdit(operation)) return false;
  if (!tween || tween.get() == this || tween->nested || tween->entered || !tween->IsActive()) {
    KLOG_WARN("tween", "Sequence::{}: only a new tween that has not played and is in no other sequence can be added",
              operation);
    return false;
  }
  // An infinite child would make the sequence length infinite, and appending after it impossible.
  if (tween->Endless()) {
    KLOG_WARN("tween", "Sequence::{}: endless loops cannot be nested; the tween plays one loop", operation);
    tween->loops = 1;
  }
  tween->nested = true;
  tween->paused = false;
  tween->parent = weak_from_this();
  return true;
}

void SequenceCore::Place(Item item) {
  // upper_bound places the item after those with an equal start, which keeps insertion order among
  // them.
  auto at = std::upper_bound(_items.begin(), _items.end(), item.start,
                             [](double start, const Item& other) { return start < other.start; });
  _items.insert(at, std::move(item));
}

void SequenceCore::Shift(double by) {
  for (auto& item : _items) item.start += by;
  _lastPlaced += by;
  _length += by;
}

bool SequenceCore::Insert(double at, const std::shared_ptr<Core>& tween, const char* operation) {
  if (!Adopt(tween, operation)) return false;
  at = std::max(0.0, at);
  Place(Item{at, tween, nullptr});
  _lastPlaced = at;
  _length = std::max(_length, at + tween->TotalTime());
  return true;
}

bool SequenceCore::Prepend(const std::shared_ptr<Core>& tween) {
  if (!Adopt(tween, "Prepend")) return false;
  // Existing items move first, so the new one isn't shifted too. Prepending 2 seconds to a length
  // of 3 moves the old items by 2 and gives a length of 5.
  Shift(tween->TotalTime());
  Place(Item{0.0, tween, nullptr});
  _lastPlaced = 0.0;
  return true;
}

bool SequenceCore::AppendInterval(double seconds) {
  if (!CanEdit("AppendInterval")) return false;
  // A following Join() starts together with the gap, while Append() starts after it: length 3 plus
  // an interval of 1 gives 3 and 4.
  _lastPlaced = _length;
  _length += std::max(0.0, seconds);
  return true;
}

bool SequenceCore::PrependInterval(double seconds) {
  if (!CanEdit("PrependInterval")) return false;
  Shift(std::max(0.0, seconds));
  return true;
}

bool SequenceCore::InsertCallback(double at, Callback callback) {
  if (!CanEdit("InsertCallback")) return false;
  at = std::max(0.0, at);
  Place(Item{at, nullptr, std::move(callback)});
  _lastPlaced = at;
  _length = std::max(_length, at);
  return true;
}

double SequenceCore::Map(std::int64_t loop, double pos) const {
  const bool backwards = loopType == LoopType::Yoyo && loop % 2 != 0;
  // Skips the round trip through float, which would lose precision. In a yoyo of length 3,
  // position 1 of loop 1 maps to 2.
  if (!curve && ease == Ease::Linear) return backwards ? _length - pos : pos;  // exact
  float u = static_cast<float>(pos / _length);
  if (backwards) u = 1.0f - u;
  return static_cast<double>(Eased(u)) * _length;
}

void SequenceCore::Scrub(double a, double b, bool inclusive, bool callbacks) {
  // Direction comes from the mapped positions, so an ease that dips back scrubs backwards even
  // while the playhead moves forward.
  if (b >= a) {
    for (std::size_t i = 0; i < _items.size(); ++i) {
      Item& item = _items[i];
      if (item.tween) {
        Core& child = *item.tween;
        if (b < item.start) continue;  // not reached yet
        const double childTime = std::min(b - item.start, child.TotalTime());
        // A new child already has time 0, so `entered` is what lets its first placement at 0
        // through. Children resting at their end are skipped.
        if (!child.entered || childTime != child.time) child.Goto(childTime, callbacks);
      } else {
        // The range excludes `a` unless inclusive, so a callback on the border of two steps fires
        // in just one of them.
        const bool passed = (inclusive ? item.start >= a : item.start > a) && item.start <= b;
        if (passed && callbacks) Fire(item.callback);
      }
      if (!IsActive()) return;
    }
    return;
  }
  // Backwards (a yoyo loop of an enclosing sequence): later items first, so
  // earlier ones leave their start values last.
  for (std::size_t i = _items.size(); i-- > 0;) {
    Item& item = _items[i];
    if (item.tween) {
      Core& child = *item.tween;
      if (!child.entered) continue;
      // A position before the child's start clamps to 0, which puts it back to its beginning.
      const double childTime = std::clamp(b - item.start, 0.0, child.TotalTime());
      if (childTime != child.time) child.Goto(childTime, callbacks);
    } else {
      const bool passed = (inclusive ? item.start <= a : item.start < a) && item.start >= b;
      if (passed && callbacks) Fire(item.callback);
    }
    if (!IsActive()) return;
  }
}

void SequenceCore::RewindChildren() {
  // Last to first, so when several children write the same target, the earliest one's start value
  // is what remains.
  for (std::size_t i = _items.size(); i-- > 0;) {
    if (_items[i].tween && _items[i].tween->entered) _items[i].tween->Rewind();
  }
}

void SequenceCore::Rewind() {
  RewindChildren();
  Core::Rewind();
  _loop = 0;
  _pos = 0.0;
}

void SequenceCore::Render(double, double to, bool inclusive, bool callbacks) {
  if (inclusive) {
    _loop = 0;
    _pos = 0.0;
  }
  const double length = _length;
  if (length <= 0.0) {
    // Everything sits at time 0: it all happens on the first showing.
    if (inclusive) Scrub(0.0, 0.0, true, callbacks);
    return;
  }

  // Compares against the playhead's own absolute position, which is why `from` isn't used.
  const bool forward = to >= static_cast<double>(_loop) * length + _pos;
  double loopAt = std::floor(to / length);
  double pos = to - loopAt * length;
  if (forward && loopAt > 0.0 && pos <= 0.0) {
    loopAt -= 1.0;
    pos = length;
  }
  if (!Endless()) {
    const double last = static_cast<double>(std::max(loops, 1) - 1);
    if (loopAt > last) {
      loopAt = last;
      pos = length;
    }
  }
  pos = std::clamp(pos, 0.0, length);
  // The cap keeps the conversion to an integer in range for huge loop numbers.
  const auto target = static_cast<std::int64_t>(std::min(loopAt, static_cast<double>(INT64_MAX / 2)));

  bool first = inclusive;
  if (forward) {
    for (;;) {
      // Loops before the target play to their end; the target loop stops at `pos`.
      const double b = _loop == target ? pos : length;
      Scrub(Map(_loop, _pos), Map(_loop, b), first, callbacks);
      if (!IsActive()) return;
      _pos = b;
      if (_loop >= target) break;
      // Loops nobody could see (a long frame) are skipped two at a time, so
      // a yoyo keeps its direction.
      if (target - _loop > 3) _loop += (target - _loop - 2) / 2 * 2;
      ++_loop;
      _pos = 0.0;
      // A restarted loop hasn't shown its position 0 yet, so callbacks there must fire again. A
      // yoyo turns around at a point it has just shown.
      first = loopType == LoopType::Restart;
      if (first) RewindChildren();
    }
    return;
  }
  for (;;) {
    const double b = _loop == target ? pos : 0.0;
    Scrub(Map(_loop, _pos), Map(_loop, b), false, callbacks);
    if (!IsActive()) return;
    _pos = b;
    if (_loop <= target) break;
    // Children are placed by time, so stepping back into the earlier loop
    // needs no rewinding, whichever the loop type.
    --_loop;
    // The earlier loop is entered at its end, and the next pass plays it down to 0 or to the
    // target position.
    _pos = length;
  }
}

}  // namespace kestrova::platform::tween_detail
