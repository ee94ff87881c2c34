#pragma once
// An XCB reply (or error) that frees itself.

#include <cstdlib>
#include <memory>

namespace tarnivox {

struct XcbFree {
  void operator()(void* reply) const { std::free(reply); }
};
template <class T>
using XcbReply = std::unique_ptr<T, XcbFree>;
// Takes a reply (or an event) xcb allocated.
template <class T>
XcbReply<T> own(T* reply) {
  return XcbReply<T>(reply);
}

}  // namespace tarnivox
