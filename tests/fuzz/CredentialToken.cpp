// The HTTP interface's token is kept as a file of the user's own, which anything running as the
// user may have rewritten: whatever the file holds is read back through the credential store and
// becomes the token requests are checked against. The first zero byte splits the input into the
// file and a request head; any of them must route or be refused without a crash, and an empty
// token authorises nothing.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <variant>

#include "Entities/Command/HTTPControl.hpp"
#include "Platform/Credentials/FileCredentialStore.hpp"
#include "ScratchFolder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  static const std::filesystem::path folder = fuzzing::scratchFolder("fuzz-credentials");
  const auto* split = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  const std::size_t fileSize = split ? static_cast<std::size_t>(split - data) : size;
  const auto file = folder / "http-interface-token";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(fileSize));
  }
  ::chmod(file.c_str(), 0600);
  std::string token;
  try {
    token = FileCredentialStore(folder).secret("http-interface-token").value_or("");
  } catch (const std::exception&) {
    return 0;
  }
  if (token != std::string(reinterpret_cast<const char*>(data), fileSize)) std::abort();
  const auto head = split ? std::span(split + 1, data + size) : std::span<const std::uint8_t>();
  const auto outcome = HTTPControl::route(head, token);
  if (token.empty() && std::holds_alternative<HTTPControl::Route>(outcome)) std::abort();
  return 0;
}
