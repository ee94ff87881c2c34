#include "Platform/DDC/IOAVServiceDDC.hpp"

#include <QString>

#include <algorithm>
#include <exception>

#include "Entities/DDC/DDCPacket.hpp"
#include "Entities/DDC/DDCErrorText.hpp"
#include "Platform/DDC/AVServiceBus.hpp"

namespace tarnivox {

namespace {

using namespace std::chrono_literals;

constexpr Duration kReplyPause = 40ms;
constexpr Duration kCapabilitiesPause = 50ms;
constexpr Duration kWritePause = 50ms;
constexpr Duration kRetryPause = 50ms;
// A monitor takes no request for 50 ms after it has replied; sooner, it ignores a get-VCP and,
// worse, a set-VCP, whose loss nothing would report.
constexpr Duration kReplyRest = 50ms;
// After a restore code, an input switch or powering off, a monitor takes no request for a while
// (a second or two; a set-VCP sent then is lost without a word). The next request waits until
// the monitor answers again, at most this long after the write.
constexpr Duration kBusyLimit = 5s;
constexpr std::size_t kGetVCPReadLength = 12;
constexpr int kReadAttempts = 3;
constexpr int kFragmentAttempts = 5;
constexpr std::size_t kCapabilitiesLimit = 2048;

bool makesBusy(VCPCode code, std::uint16_t value) {
  switch (rawValue(code)) {
    case 0x04:  // restore factory defaults
    case 0x05:  // restore brightness and contrast
    case 0x06:  // restore geometry
    case 0x08:  // restore colour
    case 0x0A:  // restore TV defaults
      return value != 0;
    case 0x60:  // input source
      return true;
    case 0xD6:  // power mode: standby, suspend, off
      return value >= 2 && value <= 5;
    default:
      return false;
  }
}

std::string hexByte(std::uint8_t byte) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  if (byte >= 0x10) out += digits[byte >> 4];
  out += digits[byte & 0xF];
  return out;
}

std::string listText(const std::set<DisplayID>& displays) {
  std::string out = "[";
  for (const auto display : displays) {
    if (out.size() > 1) out += ", ";
    out += std::to_string(display);
  }
  return out + "]";
}

}  // namespace

IOAVServiceDDC::IOAVServiceDDC(DeskState& desk, Clock& clock, TransferExecutor& executor)
    : IOAVServiceDDC(std::make_shared<AVServiceBus>(desk, clock), clock, executor) {}

IOAVServiceDDC::IOAVServiceDDC(std::shared_ptr<DDCBus> bus, Clock& clock, TransferExecutor& executor)
    : bus_(std::move(bus)), clock_(clock), executor_(executor), usable_(bus_->isUsable()) {
  if (!usable_) logger_.error("IOAVService symbols unavailable; DDC disabled");
}

// A wait on the clock that abandon() ends early, with the failure. It registers itself only once
// suspended, in the coroutine's frame, where it stays until it resumes.
class IOAVServiceDDC::Pause {
 public:
  Pause(IOAVServiceDDC& ddc, Duration delay) : ddc_(ddc), delay_(delay) {}
  // GCC moves the awaited temporary into the coroutine frame before suspending.
  Pause(Pause&& other) noexcept : ddc_(other.ddc_), delay_(other.delay_) {}
  Pause(const Pause&) = delete;
  Pause& operator=(const Pause&) = delete;
  Pause& operator=(Pause&&) = delete;
  ~Pause() { std::erase(ddc_.pauses_, this); }

  bool await_ready() const noexcept { return ddc_.abandoned_; }
  void await_suspend(std::coroutine_handle<> handle) {
    handle_ = handle;
    ddc_.pauses_.push_back(this);
    timer_ = ddc_.clock_.schedule(delay_, [this] { wake(); });
  }
  void await_resume() const {
    if (ddc_.abandoned_) throw DDCError::ioFailed(DDCStatus::abandoned());
  }
  void wake() {
    std::erase(ddc_.pauses_, this);
    timer_.reset();
    handle_.resume();
  }

 private:
  IOAVServiceDDC& ddc_;
  Duration delay_;
  std::coroutine_handle<> handle_;
  Timer timer_;
};

IOAVServiceDDC::Pause IOAVServiceDDC::sleep(Duration delay) { return Pause(*this, delay); }

void IOAVServiceDDC::abandon() {
  if (abandoned_) return;
  abandoned_ = true;
  logger_.notice("Abandoning the DDC/CI exchanges in progress");
  // Each resumed exchange fails, and every wait it or another one meets now fails at once.
  while (!pauses_.empty()) pauses_.front()->wake();
}

// The per-display chain: each operation starts when the one placed before it has ended.
template <class T, class Operation>
QCoro::Task<T> IOAVServiceDDC::serially(DisplayID display, Operation operation) {
  auto previous = tails_[display];
  auto mine = std::make_shared<Chain>();
  tails_[display] = mine;
  if (previous) co_await previous->wait();
  std::optional<T> result;
  std::exception_ptr failure;
  try {
    result = co_await operation();
  } catch (...) {
    failure = std::current_exception();
  }
  mine->set({});
  if (failure) std::rethrow_exception(failure);
  co_return std::move(*result);
}

QCoro::Task<std::set<DisplayID>> IOAVServiceDDC::controllableDisplays() {
  const auto match = co_await matchedServices();
  std::set<DisplayID> displays;
  for (const auto& [display, service] : match) displays.insert(display);
  co_return displays;
}

QCoro::Task<VCPValue> IOAVServiceDDC::read(VCPCode code, DisplayID display) {
  const auto match = co_await matchedServices();
  const auto it = match.find(display);
  if (it == match.end()) throw DDCError::unsupported();
  auto operation = [this, code, display, service = it->second] { return performRead(code, display, service); };
  co_return co_await serially<VCPValue>(display, operation);
}

QCoro::Task<void> IOAVServiceDDC::write(VCPCode code, std::uint16_t value, DisplayID display) {
  const Key key{display, code};
  const bool alreadyPending = pendingWrites_.contains(key);
  pendingWrites_[key] = value;
  // The flush scheduled by the earlier call has not taken its value yet; it sends this one.
  if (alreadyPending) co_return;
  const auto match = co_await matchedServices();
  const auto it = match.find(display);
  if (it == match.end()) {
    pendingWrites_.erase(key);
    throw DDCError::unsupported();
  }
  auto operation = [this, key, service = it->second] { return flushWrite(key, service); };
  co_await serially<Nothing>(display, operation);
}

QCoro::Task<std::string> IOAVServiceDDC::capabilities(DisplayID display) {
  const auto match = co_await matchedServices();
  const auto it = match.find(display);
  if (it == match.end()) throw DDCError::unsupported();
  std::optional<DDCError> failure;
  try {
    auto operation = [this, service = it->second] { return exchangeCapabilities(service); };
    co_return co_await serially<std::string>(display, operation);
  } catch (const DDCError& error) {
    failure = error;
  }
  logger_.error("Capabilities on {} failed: {}", display, ddcErrorText(*failure));
  throw *failure;
}

QCoro::Task<void> IOAVServiceDDC::invalidate() {
  services_.reset();
  co_return;
}

QCoro::Task<VCPValue> IOAVServiceDDC::performRead(VCPCode code, DisplayID display, AVService service) {
  std::optional<DDCError> failure;
  try {
    co_return co_await exchangeRead(code, service);
  } catch (const DDCError& error) {
    failure = error;
  }
  logger_.error("Get-VCP {} on {} failed: {}", hexByte(rawValue(code)), display, ddcErrorText(*failure));
  throw *failure;
}

QCoro::Task<VCPValue> IOAVServiceDDC::exchangeRead(VCPCode code, AVService service) {
  if (!usable_) throw DDCError::unsupported();
  for (int attempt = 1;; ++attempt) {
    std::optional<DDCError> failure;
    try {
      auto value = co_await readAttempt(code, service);
      busyUntil_.erase(service.display);
      co_return value;
    } catch (const DDCError& error) {
      failure = error;
    }
    if (failure->kind() == DDCError::Kind::unsupported) {
      busyUntil_.erase(service.display);  // an answer all the same
      throw *failure;
    }
    // A monitor that may still be busy is asked again until it answers, within the bound; a
    // handle whose device has gone will not answer.
    const bool vanished = failure->kind() == DDCError::Kind::ioFailed && bus_->meansGone(failure->status());
    if (attempt >= kReadAttempts && (vanished || !mayBeBusy(service.display))) throw *failure;
    co_await sleep(kRetryPause);
  }
}

bool IOAVServiceDDC::mayBeBusy(DisplayID display) {
  const auto it = busyUntil_.find(display);
  if (it == busyUntil_.end()) return false;
  if (clock_.monotonicNow() < it->second) return true;
  busyUntil_.erase(it);
  return false;
}

QCoro::Task<void> IOAVServiceDDC::awaitAnswer(AVService service) {
  if (!mayBeBusy(service.display)) co_return;
  // Any reply, "unsupported" included, shows that the monitor takes requests again; every
  // monitor in the match has answered a get-VCP of brightness.
  std::optional<DDCError> failure;
  try {
    (void)co_await exchangeRead(VCPCode::brightness, service);
  } catch (const DDCError& error) {
    failure = error;
  }
  if (failure && failure->kind() != DDCError::Kind::unsupported)
    logger_.notice("Display {} still busy after {} ms: {}", service.display,
                   std::chrono::duration_cast<std::chrono::milliseconds>(kBusyLimit).count(), ddcErrorText(*failure));
  busyUntil_.erase(service.display);
}

QCoro::Task<VCPValue> IOAVServiceDDC::readAttempt(VCPCode code, AVService service) {
  const auto reply = co_await transfer(DDCPacket::getVCPRequest(code), kReplyPause, kGetVCPReadLength, service);
  co_return DDCPacket::parseGetVCPReply(reply, code);
}

QCoro::Task<std::vector<std::uint8_t>> IOAVServiceDDC::transfer(std::vector<std::uint8_t> request, Duration pause,
                                                                std::size_t replyLength, AVService service) {
  co_await send(std::move(request), service, true);
  co_await sleep(pause);
  std::vector<std::uint8_t> reply(replyLength, 0);
  DDCBus::Transfer outcome;
  ++transfersInProgress_;
  auto transfer = [&] { outcome = bus_->read(*service.channel, reply); };
  co_await executor_.run(service.display, transfer);
  --transfersInProgress_;
  if (outcome.busTime > Duration::zero()) co_await sleep(outcome.busTime);
  throwOnFailure(outcome);
  quietUntil_[service.display] = clock_.monotonicNow() + kReplyRest;
  co_return reply;
}

QCoro::Task<void> IOAVServiceDDC::send(std::vector<std::uint8_t> frame, AVService service, bool replyFollows) {
  if (!usable_) throw DDCError::unsupported();
  if (const auto it = quietUntil_.find(service.display); it != quietUntil_.end()) {
    const Duration rest = it->second - clock_.monotonicNow();
    if (rest > Duration::zero()) co_await sleep(rest);
  }
  if (abandoned_) throw DDCError::ioFailed(DDCStatus::abandoned());
  DDCBus::Transfer outcome;
  ++transfersInProgress_;
  auto transfer = [&] { outcome = bus_->write(*service.channel, frame, replyFollows); };
  co_await executor_.run(service.display, transfer);
  --transfersInProgress_;
  // The stand-in's call returns at once; the bus holds it this long.
  if (outcome.busTime > Duration::zero()) co_await sleep(outcome.busTime);
  throwOnFailure(outcome);
}

void IOAVServiceDDC::throwOnFailure(const DDCBus::Transfer& transfer) {
  if (transfer.status.succeeded()) return;
  if (transfer.status.kind() == DDCStatus::Kind::noReply) throw DDCError::noReply();
  // A handle that no longer names a device belongs to a monitor that was unplugged: the
  // services are matched again on the next request, so a monitor plugged back in is found.
  if (bus_->meansGone(transfer.status)) services_.reset();
  throw DDCError::ioFailed(transfer.status);
}

QCoro::Task<IOAVServiceDDC::Nothing> IOAVServiceDDC::flushWrite(Key key, AVService service) {
  if (!pendingWrites_.contains(key)) co_return Nothing{};
  // A set-VCP that a busy monitor ignores would be lost; newer values ride on this flush meanwhile.
  co_await awaitAnswer(service);
  const auto it = pendingWrites_.find(key);
  if (it == pendingWrites_.end()) co_return Nothing{};
  const std::uint16_t value = it->second;
  pendingWrites_.erase(it);
  co_await send(DDCPacket::setVCPRequest(key.code, value), service);
  if (makesBusy(key.code, value)) busyUntil_[key.display] = clock_.monotonicNow() + kBusyLimit;
  co_await sleep(kWritePause);
  co_return Nothing{};
}

QCoro::Task<std::string> IOAVServiceDDC::exchangeCapabilities(AVService service) {
  co_await awaitAnswer(service);
  std::vector<std::uint8_t> collected;
  while (collected.size() < kCapabilitiesLimit) {
    const auto fragment = co_await capabilitiesFragment(static_cast<std::uint16_t>(collected.size()), service);
    if (fragment.empty()) break;
    collected.insert(collected.end(), fragment.begin(), fragment.end());
    co_await sleep(kRetryPause);
  }
  std::erase(collected, std::uint8_t{0});
  const std::string text =
      QString::fromUtf8(reinterpret_cast<const char*>(collected.data()), static_cast<qsizetype>(collected.size()))
          .toStdString();
  if (text.empty()) throw DDCError::noReply();
  co_return text;
}

QCoro::Task<std::vector<std::uint8_t>> IOAVServiceDDC::capabilitiesFragment(std::uint16_t offset, AVService service) {
  if (!usable_) throw DDCError::unsupported();
  for (int attempt = 1;; ++attempt) {
    std::optional<DDCError> failure;
    try {
      co_return co_await fragmentAttempt(offset, service);
    } catch (const DDCError& error) {
      failure = error;
    }
    if (attempt == kFragmentAttempts) throw *failure;
    co_await sleep(kRetryPause);
  }
}

QCoro::Task<std::vector<std::uint8_t>> IOAVServiceDDC::fragmentAttempt(std::uint16_t offset, AVService service) {
  const auto reply = co_await transfer(DDCPacket::capabilitiesRequest(offset), kCapabilitiesPause,
                                       static_cast<std::size_t>(DDCPacket::capabilitiesReplyLength), service);
  co_return DDCPacket::parseCapabilitiesReply(reply, offset);
}

// Discovery.

QCoro::Task<IOAVServiceDDC::Match> IOAVServiceDDC::matchedServices() {
  const auto online = externalDisplays();
  const std::set<DisplayID> externals(online.begin(), online.end());
  // A monitor plugged in or out since the match was made: find the monitors again.
  if (services_ && services_->madeFor != externals) services_.reset();
  if (!services_) {
    services_ = std::make_shared<MatchTask>();
    services_->madeFor = externals;
    (void)computeMatch(services_);
  }
  const auto task = services_;
  co_return co_await task->result.wait();
}

QCoro::Task<void> IOAVServiceDDC::computeMatch(std::shared_ptr<MatchTask> task) {
  auto pairing = matchServices();
  auto match = co_await answering(std::move(pairing));
  task->result.set(std::move(match));
}

std::vector<DisplayID> IOAVServiceDDC::externalDisplays() const { return bus_->externalDisplays(); }

IOAVServiceDDC::Match IOAVServiceDDC::matchServices() {
  Match pairing;
  for (auto& [display, channel] : bus_->pair()) pairing.emplace(display, AVService{display, std::move(channel)});
  return pairing;
}

QCoro::Task<IOAVServiceDDC::Match> IOAVServiceDDC::answering(Match pairing) {
  Match match;
  for (const auto& [display, service] : pairing) {
    std::optional<DDCError> failure;
    try {
      auto probe = [this, service = service] { return exchangeRead(VCPCode::brightness, service); };
      (void)co_await serially<VCPValue>(display, probe);
    } catch (const DDCError& error) {
      failure = error;
    }
    // A monitor that answers "unsupported" for brightness still answers DDC/CI.
    if (!failure || failure->kind() == DDCError::Kind::unsupported) {
      match.emplace(display, service);
      silent_.erase(display);
      continue;
    }
    // A monitor without DDC/CI stays so: told once, not at every display change.
    const auto text = ddcErrorText(*failure);
    const auto [told, first] = silent_.try_emplace(display, text);
    const bool again = !first && told->second == text;
    told->second = text;
    logger_.log(again ? LogLevel::debug : LogLevel::notice, "Display {} doesn't answer DDC/CI: {}", display, text);
  }
  std::set<DisplayID> kept;
  for (const auto& [display, service] : match) kept.insert(display);
  logger_.notice("DDC controllable displays: {}", listText(kept));
  co_return match;
}

}  // namespace tarnivox
