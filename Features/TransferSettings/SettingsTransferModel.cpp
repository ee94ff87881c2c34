/*
 * Packs the settings dictionary and the preset file's bytes into one archive, or unpacks such an
 * archive over the current state. Either way the whole archive is encoded or decoded in memory
 * before anything is written. The outcome goes through report, which keeps the text and the
 * failure flag and signals them.
 */
#include "Features/TransferSettings/SettingsTransferModel.hpp"

#include <stdexcept>

#include "Entities/Common/AssignIfChanged.hpp"
#include "Entities/Settings/SettingsArchive.hpp"

namespace tarnivox {

SettingsTransferModel::SettingsTransferModel(PresetStore& presets, SettingsStore& defaults, SettingsFiles& files,
                                             QObject* parent)
    : QObject(parent), presets_(presets), defaults_(defaults), files_(files) {}

void SettingsTransferModel::exportTo(const QString& path) {
  try {
    const SettingsArchive::Contents contents(defaults_.dictionary(), presets_.fileBytes());
    files_.write(path, SettingsArchive::encode(contents));
    report("Сохранено: пресетов " + std::to_string(contents.presetCount()) + ", правил " +
               std::to_string(contents.ruleCount()),
           false);
  } catch (const std::exception& failure) {
    logger_.error("Export failed: {}", failure.what());
    report(std::string(exportFailedText), true);
  }
}

void SettingsTransferModel::importFrom(const QString& path) {
  // Declared outside the try block, since the settings are merged and counted only after that
  // block has succeeded.
  SettingsArchive::Contents contents;
  try {
    contents = SettingsArchive::decode(files_.read(path, SettingsArchive::maximumSize));
    // The presets first: when they cannot be put in place, no setting has changed either.
    if (contents.presets) presets_.replaceFile(*contents.presets);
  } catch (const SettingsArchive::Refusal& refusal) {
    // A refusal tells the user its reason: a newer archive version gets its own text, and every
    // other kind counts as a foreign file. It is not logged, unlike the failures below.
    report(std::string(refusal.failure() == SettingsArchive::Failure::newerVersion ? newerVersionText : notOursText),
           true);
    return;
  } catch (const std::exception& failure) {
    logger_.error("Import failed: {}", failure.what());
    report(std::string(importFailedText), true);
    return;
  }
  // Reached only once decoding and the preset replacement have succeeded, as both handlers return.
  // Keys the archive lacks keep their current values.
  for (const auto& [key, value] : contents.defaults) defaults_.setValue(key, value);
  if (contents.presets && onPresetsImported) onPresetsImported();

  assignIfChanged(needsRestart_, true, [&] { emit needsRestartChanged(); });
  std::string text = "Загружено: пресетов " + std::to_string(contents.presetCount()) + ", правил " +
                     std::to_string(contents.ruleCount()) + ", настроек " + std::to_string(contents.defaults.size()) +
                     ". Перезапустите приложение, чтобы всё применилось";
  if (contents.disabledCommandRules > 0)
    text += ". Правила с командой выключены (" + std::to_string(contents.disabledCommandRules) +
            "): проверьте и включите их в «Правилах»";
  report(std::move(text), false);
}

void SettingsTransferModel::report(std::string message, bool failed) {
  assignIfChanged(message_, std::optional(std::move(message)), [&] { emit messageChanged(); });
  assignIfChanged(failed_, failed, [&] { emit failedChanged(); });
}

}  // namespace tarnivox
