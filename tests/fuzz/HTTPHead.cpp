// Request heads arrive from any local program: any head must route or be refused without a
// crash, and a routed command is always one that has a link.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <variant>

#include "Entities/Command/HTTPControl.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  static const std::string token = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
  const auto outcome = HTTPControl::route(std::span(data, size), token);
  if (const auto* route = std::get_if<HTTPControl::Route>(&outcome)) {
    if (!route->isList() && !route->command()->url()) std::abort();
  } else {
    const auto response = HTTPControl::response(HTTPControl::status(std::get<HTTPControl::Rejection>(outcome)), "");
    if (response.empty()) std::abort();
  }
  return 0;
}
