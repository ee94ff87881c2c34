// Capabilities strings are text a monitor sends: any bytes, however nested, must parse in
// bounded time and stack.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Entities/DDC/DDCCapabilities.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  const auto caps = DDCCapabilities::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!caps) return 0;
  for (const auto& [code, values] : caps->vcp)
    for (std::size_t i = 0; i < values.size(); ++i)
      for (std::size_t j = i + 1; j < values.size(); ++j)
        if (values[i] == values[j]) std::abort();  // values are kept without repeats
  if (caps->model && caps->model->empty()) std::abort();
  return 0;
}
