// Feeds arbitrary text to the walkthrough parser: a bad script is refused
// with a line number, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "stage/walkthrough.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto script = kestrova::Walkthrough::Parse(text, "fuzz.walk", error);
  if (!script && error.rfind("fuzz.walk:", 0) != 0) __builtin_trap();  // every refusal names its line
  return 0;
}
