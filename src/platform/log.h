// The engine's log: named categories with levels, written to standard error.
// Policy: error = something the player may notice went wrong (lost save, broken
// scene); warn = bad outside data that was worked around; info = lifecycle
// milestones; debug = per-action detail; trace = "Class:Operation" lines.
#pragma once

#include <memory>
#include <string_view>

#include <spdlog/logger.h>
#include <spdlog/sinks/sink.h>

namespace kestrova::platform::log {

// Category loggers are created on first use and share one set of sinks.
std::shared_ptr<spdlog::logger> Category(std::string_view name);

// Switches the whole log on or off (the home scene turns it off).
void SetEnabled(bool enabled);
bool IsEnabled();

// Lowest level that is written, for every category.
void SetLevel(spdlog::level::level_enum level);

// Extra sinks, e.g. a test that wants to read what was logged.
void AddSink(const spdlog::sink_ptr& sink);
void RemoveSink(const spdlog::sink_ptr& sink);

// Writes a "Class:Operation" trace line to the "trace" category.
void Trace(std::string_view className, std::string_view operation);

}  // namespace kestrova::platform::log

#define KLOG_ERROR(cat, ...) ::kestrova::platform::log::Category(cat)->error(__VA_ARGS__)
#define KLOG_WARN(cat, ...) ::kestrova::platform::log::Category(cat)->warn(__VA_ARGS__)
#define KLOG_INFO(cat, ...) ::kestrova::platform::log::Category(cat)->info(__VA_ARGS__)
#define KLOG_DEBUG(cat, ...) ::kestrova::platform::log::Category(cat)->debug(__VA_ARGS__)
