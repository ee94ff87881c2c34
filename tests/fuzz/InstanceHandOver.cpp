// A later launch hands its links to the first copy over the instance socket, and whatever
// connects there as this user may send anything: any bytes must give links only once the
// request has ended, none holding a control character, and a request made of those links must
// give them back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "App/SingleInstance.hpp"
#include "Entities/Common/ControlCharacters.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  const QByteArray received(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const auto links = SingleInstance::requestedLinks(received);
  if (!links) {
    if (received.contains("\n\n") || received.startsWith('\n')) std::abort();
    return 0;
  }
  for (const auto& link : *links)
    if (link.empty() || hasControlCharacter(link)) std::abort();
  std::size_t dropped = 0;
  const auto again = SingleInstance::requestedLinks(SingleInstance::request(*links, &dropped));
  if (dropped != 0 || !again || *again != *links) std::abort();
  return 0;
}
