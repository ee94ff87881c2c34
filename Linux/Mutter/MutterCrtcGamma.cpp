/*
 * Reads and writes the gamma ramps of Mutter's CRTCs over D-Bus and caches what each shows, so
 * that gamma() answers without a call. refresh() asks about Night Light, then for the resources,
 * then for each driven CRTC's ramps, and stores the result at the end. setGamma() writes the cache
 * at once and sends in the background; a refusal puts the old ramps back. Sends carry the serial
 * of the last finished refresh, so a refresh has to come first. Coroutines hold the shared alive
 * flag and check it after a wait before touching the object.
 */
#include "Linux/Mutter/MutterCrtcGamma.hpp"

#include "Linux/Mutter/MutterDisplayConfig.hpp"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QList>
#include <QVariant>

#include <algorithm>
#include <utility>

#include "Linux/CrtcGamma/SavedGammaRamps.hpp"
#include "Linux/Mutter/MutterBusNames.hpp"
#include "Platform/Common/BusCall.hpp"

namespace tarnivox {

namespace {

using namespace mutterBus;

// refresh() compares a reply with this before resourceOutputs streams the outputs from argument 2,
// which it does without checks of its own.
const QString resourcesSignature = QStringLiteral("ua(uxiiiiiuaua{sv})a(uxiausauaua{sv})a(uxuudu)ii");

QDBusMessage mutterCall(const QString& method, const QVariantList& arguments = {}) {
  auto message = QDBusMessage::createMethodCall(displayConfigService, displayConfigPath, displayConfigInterface, method);
  message.setArguments(arguments);
  return message;
}

// The calls, made outside the coroutines (GCC 12 cannot keep a string literal's array in a
// coroutine's frame).
QDBusMessage nightLightCall() {
  auto message = QDBusMessage::createMethodCall(colorService, colorPath, propertiesInterface, QStringLiteral("Get"));
  message.setArguments({colorService, QStringLiteral("NightLightActive")});
  return message;
}

QDBusMessage resourcesCall() { return mutterCall(QStringLiteral("GetResources")); }

QDBusMessage crtcGammaCall(std::uint32_t serial, std::uint32_t crtc) {
  return mutterCall(QStringLiteral("GetCrtcGamma"), {serial, crtc});
}

// An output of GetResources: its name and the index of the CRTC it drives (negative: none).
struct ResourceOutput {
  std::string name;
  int crtc = -1;
};

std::vector<ResourceOutput> resourceOutputs(const QDBusMessage& reply) {
  std::vector<ResourceOutput> found;
  const auto argument = reply.arguments().value(2).value<QDBusArgument>();
  argument.beginArray();
  while (!argument.atEnd()) {
    uint id = 0;
    qlonglong winsys = 0;
    int crtc = -1;
    QList<uint> possible, modes, clones;
    QString name;
    QVariantMap properties;
    argument.beginStructure();
    // The fields have to be read in the signature's order though only the name and CRTC index are
    // kept; leaving one out would shift the rest.
    argument >> id >> winsys >> crtc >> possible >> name >> modes >> clones >> properties;
    argument.endStructure();
    found.push_back({name.toStdString(), crtc});
  }
  argument.endArray();
  return found;
}

std::vector<std::uint16_t> channel(const QVariant& value) {
  const auto entries = qdbus_cast<QList<ushort>>(value);
  return {entries.begin(), entries.end()};
}

QVariant channelArgument(const std::vector<std::uint16_t>& entries) {
  return QVariant::fromValue(QList<ushort>(entries.begin(), entries.end()));
}

QDBusMessage setCrtcGammaCall(std::uint32_t serial, std::uint32_t crtc, const GammaRamps& ramps) {
  return mutterCall(QStringLiteral("SetCrtcGamma"), {serial, crtc, channelArgument(ramps.red),
                                                     channelArgument(ramps.green), channelArgument(ramps.blue)});
}

// The ramps of a GetCrtcGamma reply; nothing unless three equally long channels of a size the
// saved file can hold.
std::optional<GammaRamps> rampsOf(const QDBusMessage& reply) {
  // The signature check also makes sure that the three arguments exist before they are read.
  if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("aqaqaq")) return std::nullopt;
  GammaRamps ramps{channel(reply.arguments().at(0)), channel(reply.arguments().at(1)),
                   channel(reply.arguments().at(2))};
  if (!ramps.isWellFormed() || ramps.size() > SavedGammaRamps::maximumSize) return std::nullopt;
  return ramps;
}

}  // namespace

MutterCrtcGamma::MutterCrtcGamma(QDBusConnection bus, std::string sessionKey)
    : bus_(std::move(bus)), key_("mutter:" + std::move(sessionKey)) {}

// Waiting coroutines hold their own copy of the flag, so they learn that the object is gone
// without reading it.
MutterCrtcGamma::~MutterCrtcGamma() { *alive_ = false; }

std::optional<GammaRamps> MutterCrtcGamma::gamma(std::uint32_t crtc) {
  const auto shown = shown_.find(crtc);
  if (shown == shown_.end()) return std::nullopt;
  return shown->second;
}

QCoro::Task<bool> MutterCrtcGamma::refresh() {
  // A newer refresh raises generation_, and the older one then stops after its current wait,
  // returning false with nothing stored. `current` tests the flag first because generation_ lives
  // in an object that may be gone.
  const auto generation = ++generation_;
  sentDuringRefresh_.clear();
  const auto alive = alive_;
  const auto current = [&] { return *alive && generation == generation_; };
  std::set<std::string> reasons;

  // Night Light owns every CRTC's ramps while it is on.
  const auto nightLightReply = co_await awaitBusCall(bus_, nightLightCall(), callBound);
  if (!current()) co_return false;
  // An error from the colour service counts as Night Light being off.
  const bool nightLightOn = nightLightReply.type() == QDBusMessage::ReplyMessage &&
                            nightLightReply.arguments().value(0).value<QDBusVariant>().variant().toBool();

  const auto resources = co_await awaitBusCall(bus_, resourcesCall(), callBound);
  if (!current()) co_return false;
  std::vector<Output> outputs;
  std::map<std::uint32_t, std::string> names;
  std::map<std::uint32_t, GammaRamps> shown;
  std::uint32_t serial = serial_;
  if (resources.type() != QDBusMessage::ReplyMessage || resources.signature() != resourcesSignature) {
    reasons.insert("No gamma ramps through Mutter: GetResources answered " +
                   (resources.type() == QDBusMessage::ErrorMessage ? resources.errorMessage().toStdString()
                                                                   : "with " + resources.signature().toStdString()));
  } else {
    serial = resources.arguments().at(0).toUInt();
    const auto listed = resourceOutputs(resources);
    // A headless or nested Mutter lists its monitors without outputs or CRTCs.
    if (listed.empty()) reasons.insert("No gamma ramps through Mutter: it lists no outputs with CRTCs");
    for (const auto& output : listed) {
      if (output.crtc < 0) {
        reasons.insert("No gamma ramps for " + output.name + ": it drives no CRTC");
        continue;
      }
      const auto crtc = static_cast<std::uint32_t>(output.crtc);
      // A CRTC enters `names` only once its ramps were read, so after a failed reading the next
      // output sharing it asks again.
      if (names.contains(crtc)) continue;  // a CRTC several outputs share: the first one's
      const auto reply = co_await awaitBusCall(bus_, crtcGammaCall(serial, crtc), callBound);
      if (!current()) co_return false;
      const auto ramps = rampsOf(reply);
      if (!ramps) {
        reasons.insert("No gamma ramps for " + output.name + ": Mutter answered " +
                       (reply.type() == QDBusMessage::ErrorMessage ? reply.errorMessage().toStdString()
                                                                   : "no ramps it can take back"));
        continue;
      }
      names[crtc] = output.name;
      shown[crtc] = *ramps;
      outputs.push_back({output.name, crtc, static_cast<std::uint16_t>(ramps->size())});
    }
  }
  if (nightLightOn) {
    reasons.insert("GNOME's Night Light owns the gamma ramps: software dimming shows as overlays while it is on");
    // Only the outputs are withdrawn: the ramps read still go into the cache, so gamma() keeps
    // answering.
    outputs.clear();
  }
  // Logs only what said_ does not hold yet. Replacing said_ afterwards lets a reason that went
  // away be logged again when it returns, and also forgets the refusal lines added by send().
  for (const auto& reason : reasons)
    if (!said_.contains(reason)) logger_.notice("{}", reason);
  said_ = std::move(reasons);

  const auto sameOutput = [](const Output& a, const Output& b) {
    return a.name == b.name && a.crtc == b.crtc && a.gammaSize == b.gammaSize;
  };
  // Compares the outputs, order included, but not their ramps: new ramps of the same size on the
  // same outputs give false.
  const bool changed = !std::equal(outputs.begin(), outputs.end(), outputs_.begin(), outputs_.end(), sameOutput);
  // Ramps sent while the reading ran reached Mutter after it was read.
  for (const auto crtc : sentDuringRefresh_)
    if (const auto sent = shown_.find(crtc); sent != shown_.end() && shown.contains(crtc)) shown[crtc] = sent->second;
  sentDuringRefresh_.clear();
  // Stored together after the last wait, so no other code sees the new serial with the old CRTCs.
  // The correction above reads the old shown_ and has to run before it is replaced.
  serial_ = serial;
  outputs_ = std::move(outputs);
  names_ = std::move(names);
  shown_ = std::move(shown);
  read_ = true;
  co_return changed;
}

// 0 means the ramps were sent, not that Mutter took them; a refusal comes later through onRefused
// or onStale.
int MutterCrtcGamma::setGamma(std::uint32_t crtc, const GammaRamps& ramps) {
  if (isBroken()) return -1;
  // Read ahead of the cache write, since send() needs the old ramps to undo it.
  std::optional<GammaRamps> before = gamma(crtc);
  shown_[crtc] = ramps;
  sentDuringRefresh_.insert(crtc);
  (void)send(this, alive_, crtc, ramps, std::move(before), serial_);
  return 0;
}

QCoro::Task<> MutterCrtcGamma::send(MutterCrtcGamma* self, std::shared_ptr<bool> alive, std::uint32_t crtc,
                                    GammaRamps ramps, std::optional<GammaRamps> before, std::uint32_t serial) {
  // The ramps are a copy in the coroutine, so they outlast the caller's during the wait. A reply
  // that is not an error needs no more work, as the cache already holds them.
  const auto reply = co_await awaitBusCall(self->bus_, setCrtcGammaCall(serial, crtc, ramps), callBound);
  if (!*alive || reply.type() != QDBusMessage::ErrorMessage) co_return;
  // What the CRTC shows is still what it showed before, unless newer ramps went out meanwhile.
  if (const auto shown = self->shown_.find(crtc); shown != self->shown_.end() && shown->second == ramps) {
    // With A shown and B refused, A returns; had C gone out after B, the cache would hold C and be
    // left alone. When nothing was known before, the entry goes.
    if (before)
      shown->second = *before;
    else
      self->shown_.erase(shown);
  }
  // The cache is already put back here, so a callback that asks gamma() gets the restored ramps.
  if (isStaleSerialReply(reply)) {
    // The configuration changed under the call: it is read again and the tables written anew.
    if (self->onStale) self->onStale(crtc);
    co_return;
  }
  const auto name = self->names_.contains(crtc) ? self->names_.at(crtc) : "CRTC " + std::to_string(crtc);
  const auto line = "Mutter refused the gamma ramps of " + name + ": " + reply.errorMessage().toStdString();
  // Logged once until a refresh replaces said_, while onRefused runs for each such refusal.
  if (self->said_.insert(line).second) self->logger_.notice("{}", line);
  if (self->onRefused) self->onRefused(crtc);
}

}  // namespace tarnivox
