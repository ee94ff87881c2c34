/*
 * Reads a reply describing Mutter's monitors into a MutterState, or refuses it whole with a
 * reason. plainArguments() first unwraps the D-Bus containers into plain lists, maps and values;
 * readMutterState() then checks them field by field through one Reader, whose `failed` flag stays
 * set after the first fault. Monitors are read before logical monitors, because the latter name
 * their monitors by connector and are checked against those already read. The lookups at the end
 * serve both this checking and the users of a finished state.
 */
#include "Linux/Mutter/MutterState.hpp"

#include <QDBusArgument>
#include <QDBusVariant>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace tarnivox {

namespace {

// Far beyond any real configuration; a reply past them is refused rather than read.
constexpr qsizetype maxMonitors = 64;
constexpr qsizetype maxModes = 1024;
constexpr qsizetype maxScales = 64;
constexpr int maxPixels = 1 << 16;
// Bounds a logical monitor's x and y on either side of zero, to 16777216, so both fit an int.
constexpr int maxPlace = 1 << 24;
// Nesting beyond this yields an invalid QVariant, which the Reader's kind checks then refuse, and
// the recursion stays bounded.
constexpr int plainDepth = 16;

QVariant plain(const QVariant& value, int depth);

// Walks a D-Bus container and copies it out: structures and arrays both become a QVariantList, so
// a structure is later told from an array only by its expected number of fields. Reading moves the
// argument's cursor, so each begin needs its matching end and the elements are taken in order.
QVariant plain(const QDBusArgument& argument, int depth) {
  if (depth > plainDepth) return {};
  switch (argument.currentType()) {
    case QDBusArgument::StructureType: {
      QVariantList fields;
      argument.beginStructure();
      while (!argument.atEnd()) fields << plain(argument.asVariant(), depth + 1);
      argument.endStructure();
      return fields;
    }
    case QDBusArgument::ArrayType: {
      QVariantList items;
      argument.beginArray();
      while (!argument.atEnd()) items << plain(argument.asVariant(), depth + 1);
      argument.endArray();
      return items;
    }
    case QDBusArgument::MapType: {
      QVariantMap entries;
      argument.beginMap();
      while (!argument.atEnd()) {
        argument.beginMapEntry();
        // The key has to be read before the value, as both come from the same moving cursor.
        const auto key = plain(argument.asVariant(), depth + 1);
        const auto value = plain(argument.asVariant(), depth + 1);
        argument.endMapEntry();
        entries.insert(key.toString(), value);
      }
      argument.endMap();
      return entries;
    }
    default: return plain(argument.asVariant(), depth + 1);
  }
}

// Peels wrappers until a plain value is left: a QDBusArgument goes to the overload above, a
// QDBusVariant is opened and its content looked at again. Anything else is returned as it is, with
// its exact type, which the Reader relies on.
QVariant plain(const QVariant& value, int depth) {
  if (depth > plainDepth) return {};
  if (value.metaType() == QMetaType::fromType<QDBusArgument>()) return plain(value.value<QDBusArgument>(), depth);
  if (value.metaType() == QMetaType::fromType<QDBusVariant>())
    return plain(value.value<QDBusVariant>().variant(), depth + 1);
  return value;
}

// The readers of one field: each takes only the exact kind D-Bus gives it.
struct Reader {
  // Receives the reason for a refusal; may be null when the caller does not want one.
  std::string* why;
  bool failed = false;

  // Keeps the first reason only, since later faults may just follow from it. It returns false so
  // that boolean() can pass it straight on; the other readers return their own placeholder after a
  // comma.
  bool fail(const std::string& reason) {
    if (!failed && why) *why = reason;
    failed = true;
    return false;
  }
  std::optional<QVariantList> list(const QVariant& value, qsizetype least, qsizetype most, const char* what) {
    // Qt may hand over an array of strings, or a list of them, as a QStringList. It is turned into
    // a QVariantList and sent through the same size check, so callers see one kind of list.
    if (value.metaType() == QMetaType::fromType<QStringList>()) {
      QVariantList out;
      for (const auto& text : value.toStringList()) out << text;
      return list(out, least, most, what);
    }
    if (value.metaType() != QMetaType::fromType<QVariantList>()) {
      fail(std::string(what) + " is not a list");
      return std::nullopt;
    }
    auto out = value.toList();
    // Both bounds are inclusive: equal ones demand an exact field count, as for a structure, and
    // that makes the callers' at() calls valid.
    if (out.size() < least || out.size() > most) {
      fail(std::string(what) + " has " + std::to_string(out.size()) + " fields");
      return std::nullopt;
    }
    return out;
  }
  std::string text(const QVariant& value, const char* what) {
    if (value.metaType() != QMetaType::fromType<QString>()) return fail(std::string(what) + " is not a text"), "";
    return value.toString().toStdString();
  }
  // On a fault this returns 0, which may lie outside the asked range; the value means nothing
  // until the caller has looked at `failed`. The same holds for the placeholders of text(), real()
  // and boolean().
  std::int64_t integer(const QVariant& value, std::int64_t least, std::int64_t most, const char* what) {
    const auto type = value.metaType();
    if (type != QMetaType::fromType<int>() && type != QMetaType::fromType<uint>())
      return fail(std::string(what) + " is not a whole number"), 0;
    // An unsigned value is widened without passing through int, so 4294967295 stays positive
    // instead of turning into -1.
    const std::int64_t number = type == QMetaType::fromType<int>() ? value.toInt() : std::int64_t(value.toUInt());
    if (number < least || number > most) return fail(std::string(what) + " is out of range"), 0;
    return number;
  }
  double real(const QVariant& value, double least, double most, const char* what) {
    if (value.metaType() != QMetaType::fromType<double>()) return fail(std::string(what) + " is not a number"), 0;
    const double number = value.toDouble();
    // NaN would pass both comparisons, as each is false for it, so finiteness is tested on its
    // own.
    if (!std::isfinite(number) || number < least || number > most)
      return fail(std::string(what) + " is out of range"), 0;
    return number;
  }
  bool boolean(const QVariant& value, const char* what) {
    if (value.metaType() != QMetaType::fromType<bool>()) return fail(std::string(what) + " is not true or false");
    return value.toBool();
  }
  // An optional property of an a{sv}: absent is nothing, a wrong kind fails.
  std::optional<bool> flag(const QVariantMap& properties, const char* name) {
    const auto found = properties.find(name);
    if (found == properties.end()) return std::nullopt;
    return boolean(*found, name);
  }
  QVariantMap properties(const QVariant& value, const char* what) {
    if (value.metaType() != QMetaType::fromType<QVariantMap>()) return fail(std::string(what) + " is not a dictionary"), QVariantMap();
    return value.toMap();
  }

  // (ssss): connector, vendor, product, serial.
  std::optional<std::vector<std::string>> identity(const QVariant& value) {
    // Four texts exactly, and the connector may not be empty, because it is the key by which
    // monitors are found afterwards.
    const auto fields = list(value, 4, 4, "a monitor's identity");
    if (!fields) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& field : *fields) out.push_back(text(field, "a monitor's identity"));
    if (failed) return std::nullopt;
    if (out.front().empty()) return fail("a monitor has no connector"), std::nullopt;
    return out;
  }

  // (siiddada{sv})
  std::optional<MutterMode> mode(const QVariant& value) {
    const auto fields = list(value, 7, 7, "a mode");
    if (!fields) return std::nullopt;
    MutterMode out;
    out.id = text(fields->at(0), "a mode's id");
    // The narrowing to int cannot lose anything: the number is at most 65536, or 0 after a fault.
    out.width = int(integer(fields->at(1), 1, maxPixels, "a mode's width"));
    out.height = int(integer(fields->at(2), 1, maxPixels, "a mode's height"));
    out.refreshRate = real(fields->at(3), 0, 10000, "a mode's refresh rate");
    out.preferredScale = real(fields->at(4), 0.1, 16, "a mode's preferred scale");
    if (const auto scales = list(fields->at(5), 0, maxScales, "a mode's scales"))
      for (const auto& scale : *scales) out.supportedScales.push_back(real(scale, 0.1, 16, "a supported scale"));
    const auto properties = this->properties(fields->at(6), "a mode's properties");
    // A flag that is absent counts as false; one of a wrong kind sets `failed` and has the mode
    // refused below.
    out.isCurrent = flag(properties, "is-current").value_or(false);
    out.isPreferred = flag(properties, "is-preferred").value_or(false);
    out.isInterlaced = flag(properties, "is-interlaced").value_or(false);
    // The fields above are read without stopping at a fault, so this one test decides for all of
    // them.
    if (failed) return std::nullopt;
    if (out.id.empty()) return fail("a mode has no id"), std::nullopt;
    return out;
  }

  // ((ssss)a(siiddada{sv})a{sv})
  std::optional<MutterMonitor> monitor(const QVariant& value) {
    const auto fields = list(value, 3, 3, "a monitor");
    if (!fields) return std::nullopt;
    const auto who = identity(fields->at(0));
    if (!who) return std::nullopt;
    MutterMonitor out{who->at(0), who->at(1), who->at(2), who->at(3), {}, {}, false, std::nullopt};
    const auto modes = list(fields->at(1), 0, maxModes, "a monitor's modes");
    if (!modes) return std::nullopt;
    for (const auto& item : *modes) {
      auto read = mode(item);
      if (!read) return std::nullopt;
      // Ids must be unique within a monitor, since mode() returns the first match and would hide a
      // second one.
      if (out.mode(read->id)) return fail("a monitor lists a mode twice"), std::nullopt;
      out.modes.push_back(std::move(*read));
    }
    // None is allowed, and current() then gives null; two would make current() depend on the order
    // of the list.
    if (std::count_if(out.modes.begin(), out.modes.end(), [](const auto& m) { return m.isCurrent; }) > 1)
      return fail("a monitor has two current modes"), std::nullopt;
    const auto properties = this->properties(fields->at(2), "a monitor's properties");
    out.isBuiltIn = flag(properties, "is-builtin").value_or(false);
    // Left optional, unlike is-builtin: an absent property stays apart from one that says false.
    out.isUnderscanning = flag(properties, "is-underscanning");
    if (const auto name = properties.find("display-name"); name != properties.end())
      out.displayName = text(*name, "a monitor's display name");
    if (failed) return std::nullopt;
    return out;
  }

  // (iiduba(ssss)a{sv})
  std::optional<MutterLogicalMonitor> logical(const QVariant& value, const MutterState& state) {
    const auto fields = list(value, 7, 7, "a logical monitor");
    if (!fields) return std::nullopt;
    MutterLogicalMonitor out;
    out.x = int(integer(fields->at(0), -maxPlace, maxPlace, "a logical monitor's x"));
    out.y = int(integer(fields->at(1), -maxPlace, maxPlace, "a logical monitor's y"));
    out.scale = real(fields->at(2), 0.1, 16, "a logical monitor's scale");
    out.transform = std::uint32_t(integer(fields->at(3), 0, 7, "a logical monitor's transform"));
    out.primary = boolean(fields->at(4), "a logical monitor's primary flag");
    const auto held = list(fields->at(5), 1, maxMonitors, "a logical monitor's monitors");
    // Stops before the walk over `held`, which is empty if the list was refused.
    if (failed || !held) return std::nullopt;
    for (const auto& item : *held) {
      const auto who = identity(item);
      if (!who) return std::nullopt;
      const auto* monitor = state.monitor(who->front());
      if (!monitor) return fail("a logical monitor holds an unknown monitor " + who->front()), std::nullopt;
      // logicalOf() sees only the logical monitors already added to the state, so the second
      // search covers a connector named twice within this one.
      if (state.logicalOf(who->front()) ||
          std::find(out.connectors.begin(), out.connectors.end(), who->front()) != out.connectors.end())
        return fail("two logical monitors hold " + who->front()), std::nullopt;
      out.connectors.push_back(who->front());
    }
    (void)properties(fields->at(6), "a logical monitor's properties");
    if (failed) return std::nullopt;
    return out;
  }
};

}  // namespace

// The pointers these lookups return lead into the object's own vectors, so they hold only while
// that object lives and its lists are not changed.
const MutterMode* MutterMonitor::current() const {
  const auto found = std::find_if(modes.begin(), modes.end(), [](const auto& m) { return m.isCurrent; });
  return found == modes.end() ? nullptr : &*found;
}

const MutterMode* MutterMonitor::mode(const std::string& id) const {
  const auto found = std::find_if(modes.begin(), modes.end(), [&](const auto& m) { return m.id == id; });
  return found == modes.end() ? nullptr : &*found;
}

// Falls back to the first listed mode when none is marked preferred, and to null only when there
// are no modes.
const MutterMode* MutterMonitor::preferred() const {
  const auto found = std::find_if(modes.begin(), modes.end(), [](const auto& m) { return m.isPreferred; });
  return found != modes.end() ? &*found : modes.empty() ? nullptr : &modes.front();
}

const MutterMonitor* MutterState::monitor(const std::string& connector) const {
  const auto found = std::find_if(monitors.begin(), monitors.end(), [&](const auto& m) { return m.connector == connector; });
  return found == monitors.end() ? nullptr : &*found;
}

// Null means that no logical monitor holds the connector, which is allowed for a monitor that is
// listed: monitors need not be part of the layout.
const MutterLogicalMonitor* MutterState::logicalOf(const std::string& connector) const {
  for (const auto& logical : logicalMonitors)
    if (std::find(logical.connectors.begin(), logical.connectors.end(), connector) != logical.connectors.end())
      return &logical;
  return nullptr;
}

// Expects what plainArguments() gives: a value still wrapped as a QDBusArgument fails the kind
// checks. Nothing is returned in part; either the whole reply is good or the result is empty and
// `why`, if given, has the first reason.
std::optional<MutterState> readMutterState(const QVariantList& arguments, std::string* why) {
  Reader read{why};
  if (arguments.size() != 4) return read.fail("the reply has " + std::to_string(arguments.size()) + " arguments"), std::nullopt;
  MutterState state;
  state.serial = std::uint32_t(read.integer(arguments[0], 0, 0xFFFFFFFFll, "the serial"));
  const auto monitors = read.list(arguments[1], 0, maxMonitors, "the monitors");
  // Also catches a bad serial, which integer() has only noted in `failed`.
  if (read.failed || !monitors) return std::nullopt;
  for (const auto& item : *monitors) {
    auto monitor = read.monitor(item);
    if (!monitor) return std::nullopt;
    // Connectors must be unique here, as monitor() and the logical monitors refer to a monitor by
    // nothing else.
    if (state.monitor(monitor->connector)) return read.fail("two monitors on " + monitor->connector), std::nullopt;
    state.monitors.push_back(std::move(*monitor));
  }
  const auto logicals = read.list(arguments[2], 0, maxMonitors, "the logical monitors");
  if (!logicals) return std::nullopt;
  for (const auto& item : *logicals) {
    auto logical = read.logical(item, state);
    if (!logical) return std::nullopt;
    state.logicalMonitors.push_back(std::move(*logical));
  }
  const auto properties = read.properties(arguments[3], "the properties");
  // Without the property the state keeps its default mode. A value such as 3 gives 0 from
  // integer() and so picks logical for the moment, but the `failed` test below refuses the reply.
  if (const auto mode = properties.find("layout-mode"); mode != properties.end())
    state.layoutMode = read.integer(*mode, 1, 2, "the layout mode") == 2 ? MutterState::LayoutMode::physical
                                                                          : MutterState::LayoutMode::logical;
  state.globalScaleRequired = read.flag(properties, "global-scale-required").value_or(false);
  if (read.failed) return std::nullopt;
  return state;
}

// An error reply has arguments of its own, often just the message text, so it would be turned down
// by the count of four in readMutterState().
QVariantList plainArguments(const QDBusMessage& reply) {
  QVariantList out;
  for (const auto& argument : reply.arguments()) out << plain(argument, 0);
  return out;
}

}  // namespace tarnivox
