/*
 * Keeps one logger per category name in a single process-wide registry. All the loggers write to
 * one distributing sink, so a sink added later also reaches categories that already exist. The
 * on/off switch and the level live in the registry and are pushed to the existing loggers on each
 * change and to a new one at its creation.
 */
#include "platform/log.h"

#include <map>
#include <mutex>
#include <string>

#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

namespace kestrova::platform::log {
namespace {

// The registry of category loggers. It is process-wide because the log is.
struct Registry {
  // Guards the map, the level and the switch; the sink does its own locking, so AddSink and
  // RemoveSink go without this mutex.
  std::mutex mutex;
  std::shared_ptr<spdlog::sinks::dist_sink_mt> sinks = std::make_shared<spdlog::sinks::dist_sink_mt>();
  std::map<std::string, std::shared_ptr<spdlog::logger>, std::less<>> loggers;
  spdlog::level::level_enum level = spdlog::level::info;
  bool enabled = true;

  Registry() { sinks->add_sink(std::make_shared<spdlog::sinks::stderr_color_sink_mt>()); }

  // Off is applied as a level while `level` itself stays, so switching on again brings back the
  // last SetLevel, even one made while off.
  void Apply(spdlog::logger& logger) const { logger.set_level(enabled ? level : spdlog::level::off); }
};

Registry& GetRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

std::shared_ptr<spdlog::logger> Category(std::string_view name) {
  Registry& r = GetRegistry();
  std::lock_guard lock(r.mutex);
  auto it = r.loggers.find(name);
  if (it != r.loggers.end()) return it->second;
  auto logger = std::make_shared<spdlog::logger>(std::string(name), r.sinks);
  logger->set_pattern("[%l] [%n] %v");
  r.Apply(*logger);
  r.loggers.emplace(std::string(name), logger);
  return logger;
}

void SetEnabled(bool enabled) {
  Registry& r = GetRegistry();
  std::lock_guard lock(r.mutex);
  r.enabled = enabled;
  for (auto& [name, logger] : r.loggers) r.Apply(*logger);
}

bool IsEnabled() {
  Registry& r = GetRegistry();
  std::lock_guard lock(r.mutex);
  return r.enabled;
}

void SetLevel(spdlog::level::level_enum level) {
  Registry& r = GetRegistry();
  std::lock_guard lock(r.mutex);
  r.level = level;
  for (auto& [name, logger] : r.loggers) r.Apply(*logger);
}

void AddSink(const spdlog::sink_ptr& sink) { GetRegistry().sinks->add_sink(sink); }
void RemoveSink(const spdlog::sink_ptr& sink) { GetRegistry().sinks->remove_sink(sink); }

void Trace(std::string_view className, std::string_view operation) {
  // Trace lies below the starting level of info, so these lines are dropped until SetLevel lowers
  // it.
  Category("trace")->trace("{}:{}", className, operation);
}

}  // namespace kestrova::platform::log
