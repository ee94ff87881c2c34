// Arguments from the session bus come from any program of the user: the intents' parameters
// (a{sv}) and a distributed notification's arguments may hold values of any kind, nested. The
// bytes here choose the values; any of them must convert or be refused with an error, never
// crash, and what converts holds only the kinds the intents read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>

#include <QByteArray>
#include <QDBusVariant>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include "App/Intents/IntentsBusService.hpp"
#include "Entities/Intent/IntentAction.hpp"
#include "Entities/Intent/IntentParameters.hpp"
#include "Entities/Intent/WidgetIntent.hpp"
#include "Platform/Notifications/DistributedNotificationChannel.hpp"

namespace {

// Takes the input byte by byte; past its end, zeros.
struct Input {
  const std::uint8_t* data;
  std::size_t size;
  // Shared by all the readers, so the order of calls decides which bytes become which value.
  std::size_t at = 0;
  bool empty() const { return at >= size; }
  // At the end it returns 0 without moving on, so generation can continue on an exhausted input.
  std::uint8_t byte() { return at < size ? data[at++] : 0; }
  template <class T>
  T number() {
    // Copying the bytes avoids unaligned reads and allows any bit pattern, NaN included for a
    // double. Bytes 01 02 read as a ushort give 0x0201 on a little-endian machine.
    T value{};
    unsigned char raw[sizeof(T)] = {};
    for (auto& b : raw) b = byte();
    std::memcpy(&value, raw, sizeof(T));
    return value;
  }
  // A length byte comes first, so a text holds at most 255 bytes: 03 61 62 63 gives "abc" when
  // that much input is left. The result owns a copy.
  QByteArray text() {
    const std::size_t length = std::min<std::size_t>(byte(), size - std::min(at, size));
    QByteArray out(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(length));
    at += length;
    return out;
  }
};

// Declared ahead because map() and value() call each other.
QVariant value(Input& in, int depth);

QVariantMap map(Input& in, int depth) {
  QVariantMap out;
  // At most five entries, fewer when the input runs out. A repeated key replaces the earlier
  // entry, so the map can be smaller than the count.
  for (int count = in.byte() % 6; count > 0 && !in.empty(); --count) {
    // Read in its own statement so that the key's bytes are taken before the value's, whatever
    // order the compiler evaluates arguments in.
    const QString key = QString::fromUtf8(in.text());
    out.insert(key, value(in, depth + 1));
  }
  return out;
}

QVariant value(Input& in, int depth) {
  // Kinds 12 to 15 are containers and are offered only below depth 4, which bounds the recursion.
  // Byte 15 makes a map at depth 3, but at depth 4 it is 15 % 12 = 3, a ushort.
  switch (in.byte() % (depth < 4 ? 16 : 12)) {
    case 0: return QVariant(in.byte() % 2 == 1);
    case 1: return QVariant::fromValue(in.number<uchar>());
    case 2: return QVariant::fromValue(in.number<short>());
    case 3: return QVariant::fromValue(in.number<ushort>());
    case 4: return QVariant::fromValue(in.number<int>());
    case 5: return QVariant::fromValue(in.number<uint>());
    case 6: return QVariant::fromValue(in.number<qlonglong>());
    case 7: return QVariant::fromValue(in.number<qulonglong>());
    case 8: return QVariant::fromValue(in.number<double>());
    case 9: return QVariant(QString::fromUtf8(in.text()));
    case 10: return QVariant(in.text());
    case 11: return QVariant();
    case 12: return QVariant(QStringList{QString::fromUtf8(in.text()), QString::fromUtf8(in.text())});
    case 13: return QVariant::fromValue(QDBusVariant(value(in, depth + 1)));
    case 14: return QVariant(QVariantList{value(in, depth + 1), value(in, depth + 1)});
    // The depth is passed unchanged because map() adds one for its values.
    default: return QVariant(map(in, depth));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  Input in{data, size};
  const QString action = QString::fromUtf8(in.text());
  const QVariantMap parameters = map(in, 0);
  try {
    const PropertyDictionary converted = IntentsBusService::parameters(parameters);
    // Conversion is all or nothing: a parameter it cannot take must raise the error, not be
    // dropped silently.
    if (converted.size() != static_cast<std::size_t>(parameters.size())) std::abort();
    for (const auto& [name, v] : converted)
      if (!v.get<bool>() && !v.get<std::int64_t>() && !v.get<double>() && !v.get<std::string>()) std::abort();
    // Each decoder has its own try, so a refusal by the first still lets the second run on the
    // same input.
    try {
      (void)IntentAction::decode(action.toStdString(), converted);
    } catch (const std::exception&) {
    }
    try {
      (void)WidgetIntent::decode(action.toStdString(), converted);
    } catch (const std::exception&) {
    }
  } catch (const IntentRequestError&) {
  }

  QVariantList arguments;
  // Up to four arguments from the bytes left over. There is no check for the end here: past it,
  // each further value is a plain false.
  for (int count = in.byte() % 5; count > 0; --count) arguments.push_back(value(in, 0));
  const auto object = DistributedNotificationChannel::notifiedObject(arguments, action.toStdString());
  // An object may be reported only if it is the second argument's text. The size is tested first,
  // which keeps the index in range.
  if (object && (arguments.size() < 2 || arguments[1].toString().toStdString() != *object)) std::abort();
  return 0;
}
