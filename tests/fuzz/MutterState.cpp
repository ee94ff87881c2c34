// GNOME's compositor's display state comes from whatever owns org.gnome.Mutter.DisplayConfig on
// the session bus. The bytes here build a reply of GetCurrentState's shape, each field of the kind
// it should be or, when a byte says so, of another kind or out of range, nested as deep as the
// reply nests. Any of them must read or be refused with a reason, never crash; what reads holds
// only what the reader promises, and every change built from it keeps to the state's monitors.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include "Linux/Mutter/MutterChange.hpp"
#include "Linux/Mutter/MutterState.hpp"

namespace {

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
  bool more() const { return at_ < size_; }
  // A field of the expected kind, unless the next byte spoils it.
  QVariant spoilt(QVariant fine) {
    switch (next() % 23) {
      case 0: return QVariant(QString("x"));
      case 1: return QVariant(-int(next()) * 100000);
      case 2: return QVariant(double(next()) - 128.5);
      case 3: return QVariant(QVariantList{});
      case 4: return QVariant();
      default: return fine;
    }
  }
  QVariant integer(int range) { return spoilt(QVariant(int(next()) * range / 255)); }
  QVariant unsignedNumber(uint range) { return spoilt(QVariant(uint(next()) * range / 255)); }
  QVariant real(double range) { return spoilt(QVariant(double(next()) * range / 255)); }
  QVariant flag() { return spoilt(QVariant(next() % 2 == 1)); }
  QVariant connector() { return spoilt(QVariant(QString("DP-%1").arg(next() % 4))); }
  QVariant text() { return spoilt(QVariant(QString::number(next() % 8))); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

QVariant identity(Bytes& in) { return in.spoilt(QVariantList{in.connector(), in.text(), in.text(), in.text()}); }

QVariant mode(Bytes& in) {
  QVariantList scales;
  for (int count = in.next() % 4; count > 0; --count) scales << in.real(4);
  QVariantMap properties{{"is-current", in.flag()}, {"is-preferred", in.flag()}};
  return in.spoilt(QVariantList{in.text(), in.integer(5000), in.integer(5000), in.real(240), in.real(4),
                                in.spoilt(scales), in.spoilt(properties)});
}

QVariant monitor(Bytes& in) {
  QVariantList modes;
  for (int count = in.next() % 4; count > 0; --count) modes << mode(in);
  QVariantMap properties{{"is-builtin", in.flag()}, {"display-name", in.text()}};
  if (in.next() % 2) properties.insert("is-underscanning", in.flag());
  return in.spoilt(QVariantList{identity(in), in.spoilt(modes), in.spoilt(properties)});
}

QVariant logical(Bytes& in) {
  QVariantList held;
  for (int count = in.next() % 3; count > 0; --count) held << identity(in);
  return in.spoilt(QVariantList{in.integer(8000), in.integer(8000), in.real(4), in.unsignedNumber(9), in.flag(),
                                in.spoilt(held), in.spoilt(QVariantMap{})});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  Bytes in(data, size);
  QVariantList monitors, logicals;
  for (int count = in.next() % 5; count > 0; --count) monitors << monitor(in);
  for (int count = in.next() % 5; count > 0; --count) logicals << logical(in);
  QVariantList reply{in.unsignedNumber(1000), in.spoilt(monitors), in.spoilt(logicals),
                     in.spoilt(QVariantMap{{"layout-mode", in.unsignedNumber(3)}})};
  if (in.next() % 17 == 0) reply.removeLast();
  std::string why;
  const auto state = readMutterState(reply, &why);
  if (!state) {
    if (why.empty()) std::abort();
    return 0;
  }
  for (const auto& logical : state->logicalMonitors) {
    if (logical.connectors.empty() || logical.transform > 7 || !(logical.scale > 0)) std::abort();
    for (const auto& connector : logical.connectors)
      if (!state->monitor(connector)) std::abort();
  }
  // Every change builds from it without reaching past it.
  for (const auto& monitor : state->monitors) {
    for (const auto& built : {withTransform(*state, monitor.connector, 1), without(*state, monitor.connector),
                              withMonitorOn(*state, monitor.connector, std::nullopt),
                              withMirror(*state, monitor.connector, state->monitors.front().connector),
                              withMirror(*state, monitor.connector, std::nullopt),
                              withOrigins(*state, {{monitor.connector, {0, 0}}})})
      if (built.config)
        for (const auto& logical : *built.config)
          for (const auto& chosen : logical.monitors)
            if (!state->monitor(chosen.connector)) std::abort();
    for (const auto& mode : monitor.modes) (void)withMode(*state, monitor.connector, mode.id, 1.0);
  }
  return 0;
}
