#pragma once
// On Linux: the DDC/CI transport (frames, pauses, retries) over I2CDevBus, the kernel's /dev/i2c-<n>.
// DDC/CI over the I2C channel of each external display (a DDCBus: the simulated desk's AV
// services, or the kernel's I2C devices on Linux). Its operations run on the main
// thread, one at a time between waits; the blocking I2C calls of each display run on that
// display's chain of the transfer executor, and transfers to one display never overlap.
// Writes are coalesced per display and code: the newest pending value wins. After a reply, the
// next request to the same monitor waits out the monitor's 50 ms rest; after a restore code, an
// input switch or powering off, it waits (within a bound) until the monitor answers again.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "Entities/Common/Logger.hpp"
#include "Platform/DDC/AbandonableDDCService.hpp"
#include "Entities/Services/Time/Clock.hpp"
#include "Platform/DDC/DDCBus.hpp"
#include "Platform/DDC/SharedResult.hpp"
#include "Platform/DDC/TransferExecutor.hpp"
#include "System/Desk/DeskState.hpp"

namespace tarnivox {

class IOAVServiceDDC : public AbandonableDDCService {
 public:
  // Over the simulated desk's AV services.
  IOAVServiceDDC(DeskState& desk, Clock& clock, TransferExecutor& executor);
  // Over the channels of `bus`.
  IOAVServiceDDC(std::shared_ptr<DDCBus> bus, Clock& clock, TransferExecutor& executor);

  QCoro::Task<std::set<DisplayID>> controllableDisplays() override;
  QCoro::Task<VCPValue> read(VCPCode code, DisplayID display) override;
  QCoro::Task<void> write(VCPCode code, std::uint16_t value, DisplayID display) override;
  QCoro::Task<std::string> capabilities(DisplayID display) override;
  QCoro::Task<void> invalidate() override;

  // For the end of the run: every exchange in progress ends at its next wait, and every later one
  // at once, with ioFailed(abandoned), so that no task is left waiting on a monitor. A
  // transfer already handed to the bus runs to its end first.
  void abandon() override;
  // Whether an exchange waits on the clock or on the bus.
  bool hasExchangeInProgress() const override { return !pauses_.empty() || transfersInProgress_ > 0; }

 private:
  class Pause;
  // Waits `delay` on the clock; throws once the exchanges are abandoned.
  Pause sleep(Duration delay);
  struct AVService {
    DisplayID display = 0;
    DDCBus::ChannelRef channel;
  };
  using Match = std::map<DisplayID, AVService>;
  struct Key {
    DisplayID display = 0;
    VCPCode code = VCPCode::brightness;
    friend auto operator<=>(const Key&, const Key&) = default;
  };
  // The match in the making or made, and the external displays it was made for.
  struct MatchTask {
    std::set<DisplayID> madeFor;
    SharedResult<Match> result;
  };
  struct Nothing {};
  using Chain = SharedResult<Nothing>;

  QCoro::Task<Match> matchedServices();
  QCoro::Task<void> computeMatch(std::shared_ptr<MatchTask> task);
  Match matchServices();
  QCoro::Task<Match> answering(Match pairing);
  std::vector<DisplayID> externalDisplays() const;

  template <class T, class Operation>
  QCoro::Task<T> serially(DisplayID display, Operation operation);

  QCoro::Task<VCPValue> performRead(VCPCode code, DisplayID display, AVService service);
  // Reads, retrying a failed attempt: three attempts, or until the monitor answers while it may
  // be busy after a write.
  QCoro::Task<VCPValue> exchangeRead(VCPCode code, AVService service);
  // Whether the monitor may still be busy after a restore code, input switch or power-off.
  bool mayBeBusy(DisplayID display);
  // Until a monitor that may be busy answers again (at most until its bound); at once otherwise.
  QCoro::Task<void> awaitAnswer(AVService service);
  QCoro::Task<VCPValue> readAttempt(VCPCode code, AVService service);
  QCoro::Task<Nothing> flushWrite(Key key, AVService service);
  QCoro::Task<void> send(std::vector<std::uint8_t> frame, AVService service, bool replyFollows = false);
  QCoro::Task<std::string> exchangeCapabilities(AVService service);
  QCoro::Task<std::vector<std::uint8_t>> capabilitiesFragment(std::uint16_t offset, AVService service);
  QCoro::Task<std::vector<std::uint8_t>> fragmentAttempt(std::uint16_t offset, AVService service);
  QCoro::Task<std::vector<std::uint8_t>> transfer(std::vector<std::uint8_t> request, Duration pause,
                                                  std::size_t replyLength, AVService service);

  Logger logger_{"DDC"};
  std::shared_ptr<DDCBus> bus_;
  Clock& clock_;
  TransferExecutor& executor_;
  bool usable_ = false;
  // Throws noReply for a transfer nothing answered, ioFailed with the bus's status for a failed
  // one; a vanished device drops the match.
  void throwOnFailure(const DDCBus::Transfer& transfer);
  std::shared_ptr<MatchTask> services_;
  std::map<DisplayID, std::shared_ptr<Chain>> tails_;
  std::map<Key, std::uint16_t> pendingWrites_;
  std::map<DisplayID, Instant> quietUntil_;  // the monitor rests after its last reply until then
  // After a write that makes the monitor busy: until it answers again, at most until then.
  std::map<DisplayID, Instant> busyUntil_;
  bool abandoned_ = false;
  std::vector<Pause*> pauses_;  // the waits in progress, in the order they began
  int transfersInProgress_ = 0;
  // The monitors told not to answer, with how they failed: the same again is told at debug
  // level only, until they answer.
  std::map<DisplayID, std::string> silent_;
};

}  // namespace tarnivox
