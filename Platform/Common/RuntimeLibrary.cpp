#include "Platform/Common/RuntimeLibrary.hpp"

#include <dlfcn.h>

#include "Entities/Common/Logger.hpp"

namespace tarnivox {

namespace {

std::string loaderError() {
  const char* reason = ::dlerror();
  return reason ? reason : "no reason given";
}

}  // namespace

RuntimeLibrary::RuntimeLibrary(const char* soname) : soname_(soname) {
  handle_ = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    error_ = "cannot open " + soname_ + " (" + loaderError() + ")";
    return;
  }
  // When a library is loaded says which feature asked for it first.
  Logger("Runtime").notice("Loaded {}", soname_);
}

void* RuntimeLibrary::address(const char* symbol) {
  if (!handle_) return nullptr;
  ::dlerror();  // clears an earlier error, so that the one read below is this lookup's
  void* found = ::dlsym(handle_, symbol);
  if (!found && error_.empty()) error_ = soname_ + " lacks " + symbol + " (" + loaderError() + ")";
  return found;
}

void RuntimeLibrary::closeIfIncomplete() {
  if (!handle_ || error_.empty()) return;
  ::dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace tarnivox
