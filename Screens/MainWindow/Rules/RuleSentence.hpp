#pragma once
// A rule read as one Russian sentence, as a list of parts: loose words, chips (a symbol, a
// label, the accent tint or none) and the arrow between what fires the rule and what it does.
// Names of displays, applications and presets are resolved here; what cannot be resolved reads
// as the texts below say. Plain data, so tests read sentences as strings.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QPixmap>
#include <QString>

#include "Entities/Preset/Preset.hpp"
#include "Entities/Preset/Rule.hpp"

namespace tarnivox {

// The name of an installed application by its desktop entry id, and its icon.
struct AppInfo {
  QString name;
  std::optional<QPixmap> icon;
  // Found in the applications folders: named by the id without ".desktop", its icon from the
  // theme; otherwise the id itself and no icon.
  static AppInfo find(const std::string& id);
};

struct RuleSentencePart {
  enum class Type { word, token, arrow };
  Type type = Type::word;
  QString text;                 // the word, or the chip's label
  std::string symbol;           // a chip's symbol
  bool tinted = false;          // a chip in the accent colour
  bool isCommand = false;       // the command chip (monospaced label, the whole command as tooltip)
  QString tooltip;
  std::optional<QPixmap> icon;  // an application's image in place of the symbol
};

class RuleSentence {
 public:
  using AppLookup = std::function<AppInfo(const std::string& id)>;

  static std::vector<RuleSentencePart> parts(const Rule& rule, const std::vector<Preset>& presets,
                                             const std::map<std::string, std::string>& knownNames,
                                             const AppLookup& app = AppInfo::find);
  // The trigger's words and chips only.
  static std::vector<RuleSentencePart> trigger(const RuleTrigger& trigger,
                                               const std::map<std::string, std::string>& knownNames,
                                               const AppLookup& app = AppInfo::find);
  // The command as its chip shows it: whole under 41 characters, else 39 and "…".
  static QString commandLabel(const std::string& command);
  // "7:05", with " · Пн, Вс" when the rule names weekdays.
  static QString scheduleLabel(std::int64_t hour, std::int64_t minute, const std::set<std::int64_t>& weekdays);
  // The sentence as text: words as they are, chips in brackets, the arrow as "→".
  static QString text(const std::vector<RuleSentencePart>& parts);
};

}  // namespace tarnivox
