#pragma once
// A shared library opened when it is first needed rather than with the program, so that a start
// that never needs it (the built-in desk, a start without a window) does not pay for loading it
// nor the libraries it brings. Once opened it stays loaded for the rest of the process: threads
// and callbacks it started may outlive whoever first used it.
//
// Each library is one X-macro list of the functions (and data) we use, each entry the symbol's
// prefix and the rest of its name (the prefix left empty where the rest could name no member, as
// libudev's `udev_new`), and one table made from it whose members are named by the rest and take
// their types from the library's own header through decltype, so that a signature cannot drift
// from the header:
//
//   #define TARNIVOX_XCB_DPMS_FUNCTIONS(X) X(xcb_dpms_, capable) X(xcb_dpms_, capable_reply)
//   TARNIVOX_RUNTIME_FUNCTIONS(XcbDPMSFunctions, "libxcb-dpms.so.0", TARNIVOX_XCB_DPMS_FUNCTIONS);
//
//   const auto& dpms = RuntimeFunctions<XcbDPMSFunctions>::shared();  // opened by the first call
//   if (dpms) dpms->capable(connection); else log(dpms.error());
//
// A table is whole or absent: when the library or any one symbol is missing, there is none, and
// `error()` names the library, the symbol and the loader's reason.

#include <optional>
#include <string>

namespace tarnivox {

// One open of a library by its soname ("libudev.so.1"), kept for the rest of the process unless a
// table resolved from it came out incomplete.
class RuntimeLibrary {
 public:
  explicit RuntimeLibrary(const char* soname);

  // Sets `slot` to the symbol's address. The first symbol the library lacks is kept in `error()`.
  template <class T>
  void resolve(T& slot, const char* symbol) {
    slot = reinterpret_cast<T>(address(symbol));
  }

  // Empty while the library is open and every symbol asked for so far was found.
  const std::string& error() const { return error_; }
  // Drops the library again when a table could not be made whole (nothing of it is in use).
  void closeIfIncomplete();

 private:
  void* address(const char* symbol);

  std::string soname_;
  void* handle_ = nullptr;
  std::string error_;
};

template <class Functions>
class RuntimeFunctions {
 public:
  // Opens the library and resolves every member of `Functions` (made by TARNIVOX_RUNTIME_FUNCTIONS).
  static RuntimeFunctions open(const char* soname) {
    RuntimeLibrary library(soname);
    Functions functions;
    functions.resolveFrom(library);
    library.closeIfIncomplete();
    RuntimeFunctions opened;
    if (library.error().empty())
      opened.functions_ = functions;
    else
      opened.error_ = library.error();
    return opened;
  }

  // The process's table, opened by the first call from any thread.
  static const RuntimeFunctions& shared() {
    static const RuntimeFunctions library = open(Functions::soname);
    return library;
  }

  explicit operator bool() const { return functions_.has_value(); }
  // Only while the table is whole.
  const Functions* operator->() const { return &*functions_; }
  const Functions& operator*() const { return *functions_; }
  // Why there is no table; empty when there is one.
  const std::string& error() const { return error_; }

 private:
  RuntimeFunctions() = default;

  std::optional<Functions> functions_;
  std::string error_;
};

}  // namespace tarnivox

#define TARNIVOX_RUNTIME_MEMBER(prefix, name) decltype(&::prefix##name) name = nullptr;
#define TARNIVOX_RUNTIME_RESOLVE(prefix, name) library.resolve(name, #prefix #name);

// A struct `Name` with one member per entry of LIST, typed from the header's declaration of the
// symbol and named without the prefix, the library's soname, and the `resolveFrom` that
// RuntimeFunctions calls.
#define TARNIVOX_RUNTIME_FUNCTIONS(Name, libraryName, LIST)                                  \
  struct Name {                                                                              \
    static constexpr const char* soname = libraryName;                                       \
    LIST(TARNIVOX_RUNTIME_MEMBER)                                                            \
    void resolveFrom(::tarnivox::RuntimeLibrary& library) { LIST(TARNIVOX_RUNTIME_RESOLVE) } \
  }
