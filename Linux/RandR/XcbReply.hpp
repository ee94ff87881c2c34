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

}  // namespace tarnivox
