/*
 * Wraps dlopen and dlsym so that a failure is kept as text or a flag for Problem to report.
 */
#include "platform/runtime_library.h"

#include <dlfcn.h>

#include <utility>

namespace kestrova::platform {

RuntimeLibrary::RuntimeLibrary(const char* soname, std::string what) : _what(std::move(what)) {
  _handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (_handle == nullptr) {
    // dlerror clears its message once read, so the text is copied into _openError at once.
    const char* why = dlerror();
    _openError = why ? why : soname;
  }
}

void* RuntimeLibrary::Symbol(const char* name) const { return _handle ? dlsym(_handle, name) : nullptr; }

std::string RuntimeLibrary::Problem() const {
  if (_handle == nullptr) return _what + " cannot be loaded: " + _openError;
  if (!_complete) return _what + " lacks calls this program uses";
  return {};
}

}  // namespace kestrova::platform
