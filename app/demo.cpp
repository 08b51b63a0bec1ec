/*
 * Plays a scene without a window and reports how the fade overlay reacts. RunDemo builds an
 * engine, loads the scene and steps it at a fixed delta. Before a step it raises the fade events
 * that are due; after the step it samples the overlay into an OverlayState and prints only
 * changes, so a long ramp shrinks to a count. Components must be registered before the scene
 * loads, and the sampled ones are held as raw pointers through the whole loop.
 */
#include "demo.h"

#include <ctime>
#include <cmath>
#include <memory>
#include <ostream>

#include <fmt/format.h>

#include "constants/app_property.h"
#include "game_components.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/save_store.h"
#include "platform/ui.h"
#include "progress/global_records.h"
#include "toolkit/mot_fader.h"
#include "toolkit/mot_tween.h"

namespace kestrova::app {
namespace {

std::shared_ptr<MotTweenType> Linear() { return std::make_shared<MotTweenType>(MotTweenCurve::LinearTween); }

// What the fader overlay shows, sampled after each frame.
struct OverlayState {
  float alpha = 0.0f;
  bool imageOn = false;
  // Compares the opacity exactly, so even a tiny step counts as a change.
  bool operator==(const OverlayState&) const = default;
};

}  // namespace

int RunDemo(const DemoOptions& options, std::ostream& out) {
  platform::Engine engine(platform::EngineSettings{options.contentFolder, options.saveFolder},
                          std::make_unique<platform::DesktopDeviceInfo>());
  engine.SetWallClock(std::time(nullptr));  // the calendar day of the daily rewards
  RegisterGameComponents(engine.Registry());
  out << fmt::format("kestrova demo (headless): content {}, saves {}\n", options.contentFolder.string(),
                     options.saveFolder.string());

  // First-run records, as the home scene creates them.
  const bool systemCreated = EnsureSystemRecord(engine.Saves());
  const bool configCreated = EnsureConfigRecord(engine.Saves(), engine.Device());
  const auto language = LoadConfigLanguage(engine.Saves());
  out << fmt::format("records: {} {}, {} {} (device language \"{}\", game language {})\n",
                     AppProperty::Define::FILE_NAME_SYSTEM, systemCreated ? "created" : "already there",
                     AppProperty::Define::FILE_NAME_CONFIG, configCreated ? "created" : "already there",
                     engine.Device().SystemLanguage(), language == LanguageValue::JP ? "JP" : "EN");

  if (!engine.LoadScene(options.sceneName)) {
    for (const auto& e : engine.LastSceneErrors()) out << "error: " << e << "\n";
    return 1;
  }
  out << fmt::format("scene \"{}\" loaded: {} objects\n", options.sceneName, engine.ObjectCount());

  platform::GameObject* overlay = engine.Find("Canvas/Fader");
  auto* group = overlay ? overlay->GetComponent<platform::CanvasGroup>() : nullptr;
  auto* image = overlay ? overlay->GetComponent<platform::Image>() : nullptr;
  // A missing overlay leaves both pointers null, so this one test covers a lost object as well as
  // a lost component.
  if (!group || !image) {
    out << "error: the scene has no Canvas/Fader overlay\n";
    return 1;
  }

  // The fades a stage raises when its scene starts: cover at once, then
  // reveal over half a second after half a second.
  struct Command {
    float at;
    bool fadeIn;
    float duration;
    bool sent = false;
  };
  // Each fade ends before the next is due: the reveal at 0.5 is over at 1.0, the cover at 1.5 is
  // over at 2.0, and the last ends at 2.75, inside the default 3 seconds.
  Command commands[] = {{0.0f, true, 0.0f}, {0.5f, false, 0.5f}, {1.5f, true, 0.5f}, {2.25f, false, 0.5f}};

  const float delta = 1.0f / static_cast<float>(options.fps > 0 ? options.fps : 60);
  // Rounds up so that part of a frame still gets played: 0.25 s at 10 fps is 2.5 frames, so 3 are
  // stepped.
  const int frames = static_cast<int>(std::ceil(options.seconds / delta));
  OverlayState last{group->alpha, image->IsEnabled()};
  out << fmt::format("frame {:4}  t={:6.3f}s  overlay opacity {:.2f}, image {}\n", 0, 0.0f, last.alpha,
                     last.imageOn ? "on" : "off");
  int rampFrames = 0;
  for (int frame = 1; frame <= frames; ++frame) {
    const float now = engine.Time().unscaledTime;
    for (auto& c : commands) {
      // The small allowance absorbs rounding in the clock: at 0.4999995 the fade set for 0.5 goes
      // out now, not a frame late.
      if (c.sent || now + 1e-6f < c.at) continue;
      c.sent = true;
      if (c.fadeIn) {
        MotFadeInEvent::Trigger(c.duration, Linear());
      } else {
        MotFadeOutEvent::Trigger(c.duration, Linear());
      }
      out << fmt::format("frame {:4}  t={:6.3f}s  raise {} over {:.2f}s\n", frame, now,
                         c.fadeIn ? "MotFadeInEvent" : "MotFadeOutEvent", c.duration);
    }
    engine.Step(delta);
    const OverlayState state{group->alpha, image->IsEnabled()};
    // Only the exact ends count as settled; an opacity of 0.999 is still part of a ramp.
    const bool settled = state.alpha == 0.0f || state.alpha == 1.0f;
    if (!(state == last)) {
      if (settled || state.imageOn != last.imageOn) {
        if (rampFrames > 0) out << fmt::format("            ... {} frames of ramp\n", rampFrames);
        rampFrames = 0;
        out << fmt::format("frame {:4}  t={:6.3f}s  overlay opacity {:.2f}, image {}\n", frame,
                           engine.Time().unscaledTime, state.alpha, state.imageOn ? "on" : "off");
      } else {
        ++rampFrames;
      }
      last = state;
    }
  }
  // A run that stops inside a fade, such as 0.75 s during the reveal from 0.5 to 1.0, still has
  // frames to report.
  if (rampFrames > 0) out << fmt::format("            ... {} frames of ramp\n", rampFrames);
  out << fmt::format("done: {} frames of {:.4f}s, {:.2f}s of game time\n", engine.Time().frameCount, delta,
                     engine.Time().time);
  return 0;
}

}  // namespace kestrova::app
