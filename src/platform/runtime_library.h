#pragma once

#include <string>

namespace kestrova::platform {

// A library opened where it is first needed rather than by the program's
// start, so that its loading (and that of what it brings) stays out of the
// start-up. It stays loaded to the process's end: the calls looked up in it
// are kept in tables that live as long.
class RuntimeLibrary {
 public:
  // Opens `soname` now; `what` names the library in problems ("SDL_mixer").
  RuntimeLibrary(const char* soname, std::string what);

  // Looks `name` up into `call`; a call not found is remembered.
  template <class F>
  void Find(F& call, const char* name) {
    call = reinterpret_cast<F>(Symbol(name));
    if (call == nullptr) _complete = false;
  }

  // Empty when the library opened and every call looked up was found;
  // otherwise what went wrong, for the log and the caller's error.
  std::string Problem() const;

 private:
  void* Symbol(const char* name) const;

  void* _handle = nullptr;
  std::string _what;
  std::string _openError;
  bool _complete = true;
};

}  // namespace kestrova::platform
