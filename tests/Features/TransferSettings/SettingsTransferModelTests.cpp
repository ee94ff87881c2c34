/*
 * Drives the export and import of a settings archive through one model and checks what the user is
 * told, what lands on disk and what enters the settings store. A test usually writes input files
 * into a temporary folder, calls the model, then reads its message and flags, the presets file and
 * its backup. A refused or failed import has to leave settings and presets as they were, and an
 * imported command rule has to arrive switched off. GoogleTest builds a new fixture for each test,
 * so files, settings and the reload count never carry over.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>

#include "Entities/Common/Json.hpp"
#include "Entities/Common/LogStore.hpp"
#include "Features/TransferSettings/SettingsTransferModel.hpp"
#include "Platform/Presets/JSONPresetStore.hpp"
#include "Platform/Settings/LocalSettingsFiles.hpp"
#include "Support/FileContents.hpp"
#include "Support/TempDir.hpp"

namespace tarnivox {
namespace {

// Enabled and with a command, so an import has to turn it off and count it in the last sentence of
// its message.
constexpr std::string_view kRuleWithCommand =
    R"({"id":"AAAAAAAA-1111-3333-4444-555555555555","isEnabled":true,"trigger":{"focus":{"isOn":true}},"command":"say on"})";
// Already off, so it adds to the number of rules imported but not to the number switched off.
constexpr std::string_view kRuleAlreadyOff =
    R"({"id":"AAAAAAAA-2222-3333-4444-555555555555","isEnabled":false,"trigger":{"focus":{"isOn":false}},"command":"say off"})";

using testing::readFile;
using testing::writeFile;

// The members go straight after the version number, so a non-empty text must bring its own leading
// comma: ,"defaults":{} gives an object with format, version and defaults.
std::string archive(std::string_view members) {
  return R"({"format":"io.tarnivox.Tarnivox.settings","version":1)" + std::string(members) + "}";
}

class SettingsTransferModelTest : public ::testing::Test {
 protected:
  SettingsTransferModelTest() {
    // The constructor body runs after all members are initialised, so reloads already holds 0
    // here. The count shows whether an import announced new presets.
    model.onPresetsImported = [this] { ++reloads; };
  }
  QString presetsPath() const { return dir.path("data/presets.json"); }

  // Declared first because the store's path is taken from it. The model comes after the three
  // objects it is built on, so it is also destroyed before them.
  testing::TempDir dir;
  JSONPresetStore store{dir.path("data/presets.json")};
  MemorySettingsStore defaults;
  LocalSettingsFiles files;
  SettingsTransferModel model{store, defaults, files};
  int reloads = 0;
};

TEST_F(SettingsTransferModelTest, ExportCarriesOnlyTheApplicationsOwnSettings) {
  // None of these names may appear in the archive, although each one holds a value like any other
  // setting.
  for (const char* key : {"experimentalEnabled", "commandLineEnabled", "softDisconnected", "forcedHDR",
                          "displayOverrideFiles", "httpInterfaceEnabled", "distributedNotificationsEnabled",
                          "httpInterfaceToken", "NSWindowFrame", "AppleLanguages", "com.apple.mouse", "AKLastCheck",
                          "_private"})
    defaults.setValue(key, PropertyValue(true));
  defaults.setValue("keepAwakeWithExternal", PropertyValue(true));
  // A binary value beside a boolean one: both kinds have to get through the export.
  defaults.setValue("monitorInputNames", PropertyValue(Bytes{1, 2, 3}));

  const auto target = dir.path("Tarnivox.json");
  model.exportTo(target);
  EXPECT_EQ(model.message(), "Сохранено: пресетов 0, правил 0");
  EXPECT_FALSE(model.failed());
  const auto written = Json::parse(readFile(target));
  EXPECT_EQ(written["format"], "io.tarnivox.Tarnivox.settings");
  EXPECT_EQ(written["version"], 1);
  // This test makes no data folder, so there is no presets file. The member is then left out
  // instead of written empty, and the message counts 0 presets and 0 rules.
  EXPECT_FALSE(written.contains("presets"));
  std::vector<std::string> keys;
  for (const auto& [key, value] : written["defaults"].items()) keys.push_back(key);
  // Compares the whole list, so a single extra key from the loop above fails the test.
  EXPECT_EQ(keys, (std::vector<std::string>{"keepAwakeWithExternal", "monitorInputNames"}));
}

TEST_F(SettingsTransferModelTest, ExportCountsThePresetsFileAsItStands) {
  ASSERT_TRUE(QDir().mkpath(dir.path("data")));
  // Empty objects still count as presets: the array lengths 2 and 1 are the numbers in the
  // message.
  writeFile(presetsPath(), R"({"presets":[{},{}],"rules":[)" + std::string(kRuleWithCommand) + "]}");
  model.exportTo(dir.path("out.json"));
  EXPECT_EQ(model.message(), "Сохранено: пресетов 2, правил 1");
  // The command leaves in the archive unchanged; switching command rules off happens on import.
  EXPECT_EQ(Json::parse(readFile(dir.path("out.json")))["presets"]["rules"][0]["command"], "say on");
}

TEST_F(SettingsTransferModelTest, AFailedExportWritesNothingAndSaysSo) {
  struct Case {
    const char* what;
    std::optional<std::string> presets;  // the presets file, when there is one
    QString target;
    std::string logged;
  };
  ASSERT_TRUE(QDir().mkpath(dir.path("data")));
  // A plain file in the place of a parent folder makes plain/out.json impossible to create.
  writeFile(dir.path("plain"), "a file, not a folder");
  const std::vector<Case> cases{
      {"presets file not JSON", "{not json", dir.path("out.json"), "Export failed: "},
      {"target under a file", std::nullopt, dir.path("plain/out.json"), "Export failed: Cannot write "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the broken presets file of the first case, so that the second can fail only because
    // of its target.
    QFile::remove(presetsPath());
    if (c.presets) writeFile(presetsPath(), *c.presets);
    // A new capture for each case, so the expected single message belongs to this export alone.
    ScopedLogCapture log;
    model.exportTo(c.target);
    EXPECT_EQ(model.message(), "Не удалось сохранить файл");
    EXPECT_TRUE(model.failed());
    EXPECT_FALSE(QFile::exists(c.target));
    // ASSERT, because the next line indexes the first message.
    ASSERT_EQ(log.messages("Settings").size(), 1u);
    EXPECT_TRUE(log.messages("Settings")[0].starts_with(c.logged)) << log.messages("Settings")[0];
  }
}

TEST_F(SettingsTransferModelTest, ImportPutsThePresetsInPlaceWithCommandRulesOffAndKeepsTheOldFileAsBackup) {
  ASSERT_TRUE(QDir().mkpath(dir.path("data")));
  const std::string old = R"({"presets":[],"rules":[]})";
  writeFile(presetsPath(), old);
  // A key the archive does not mention, to tell merging from replacing.
  defaults.setValue("localOnly", PropertyValue("kept"));
  // Two settings, one preset and two rules, the numbers the message repeats. The $data text AQID
  // is Base64 for the bytes 1, 2, 3 and has to come back as binary, not as text.
  writeFile(dir.path("in.json"),
            archive(R"(,"defaults":{"keepAwakeWithExternal":true,"hotkeys":{"$data":"AQID"}},"presets":{"presets":[{}],"rules":[)" +
                    std::string(kRuleWithCommand) + "," + std::string(kRuleAlreadyOff) + "]}"));
  // The spy has to be connected before the import, or it would miss the signal.
  QSignalSpy restart(&model, &SettingsTransferModel::needsRestartChanged);

  model.importFrom(dir.path("in.json"));
  EXPECT_EQ(model.message(),
            "Загружено: пресетов 1, правил 2, настроек 2. Перезапустите приложение, чтобы всё применилось. "
            "Правила с командой выключены (1): проверьте и включите их в «Правилах»");
  EXPECT_FALSE(model.failed());
  EXPECT_TRUE(model.needsRestart());
  EXPECT_EQ(restart.count(), 1);
  EXPECT_EQ(reloads, 1);
  // The backup is compared as text with the old file, so it must be a plain copy and not a
  // rewritten one.
  EXPECT_EQ(readFile(store.backupPath(0)), old);
  const auto rules = Json::parse(readFile(presetsPath()))["rules"];
  ASSERT_EQ(rules.size(), 2u);
  // Read from the file itself: the command rule was turned off before it was stored, not just when
  // loaded.
  for (const auto& rule : rules) EXPECT_EQ(rule["isEnabled"], false);
  EXPECT_EQ(store.load().rules.size(), 2u);  // the presets model reads them back
  EXPECT_EQ(defaults.value("keepAwakeWithExternal"), PropertyValue(true));
  EXPECT_EQ(defaults.value("hotkeys"), PropertyValue(Bytes{1, 2, 3}));
  EXPECT_EQ(defaults.value("localOnly"), PropertyValue("kept"));  // an import merges
}

TEST_F(SettingsTransferModelTest, ARefusedOrFailedImportChangesNothing) {
  struct Case {
    const char* what;
    std::string file;
    std::string message;
    bool logged;
  };
  const std::string presets = R"(,"presets":{"presets":[],"rules":[]})";
  // Version 2 and the text "1" get the same answer, so only the number itself passes as version 1.
  // Cases that hold a valid default or valid presets would leave a trace if anything were applied
  // before the whole file was checked.
  const std::vector<Case> cases{
      {"newer version", R"({"format":"io.tarnivox.Tarnivox.settings","version":2,"defaults":{"a":1})" + presets + "}",
       "Файл из более новой версии Tarnivox", false},
      {"version as text", R"({"format":"io.tarnivox.Tarnivox.settings","version":"1","defaults":{"a":1}})",
       "Файл из более новой версии Tarnivox", false},
      {"another application", R"({"format":"org.example.settings","version":1,"defaults":{"a":1}})",
       "Это не файл настроек Tarnivox", false},
      {"plain text", "keepAwakeWithExternal = true", "Это не файл настроек Tarnivox", false},
      {"presets that are no presets file", archive(R"(,"defaults":{"a":1},"presets":{"presets":{}})"),
       "Это не файл настроек Tarnivox", false},
  };
  ASSERT_TRUE(QDir().mkpath(dir.path("data")));
  const std::string old = R"({"presets":[],"rules":[]})";
  writeFile(presetsPath(), old);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(dir.path("in.json"), c.file);
    ScopedLogCapture log;
    model.importFrom(dir.path("in.json"));
    EXPECT_EQ(model.message(), c.message);
    EXPECT_TRUE(model.failed());
    // A refusal is told to the user but not logged; in the tests of failed reads and writes below,
    // one message is logged.
    EXPECT_EQ(log.messages("Settings").empty(), !c.logged);
  }
  // Nothing is reset between the cases, so these checks after the loop cover all of them together.
  EXPECT_TRUE(defaults.dictionary().empty());
  EXPECT_EQ(readFile(presetsPath()), old);
  // No backup either: the presets file was not replaced, not even by the same text.
  EXPECT_FALSE(QFile::exists(store.backupPath(0)));
  EXPECT_EQ(reloads, 0);
  EXPECT_FALSE(model.needsRestart());
}

TEST_F(SettingsTransferModelTest, APresetsFileThatCannotBeWrittenLeavesTheSettingsAlone) {
  // A file named data blocks the folder the presets need, so the import fails at the presets.
  writeFile(dir.path("data"), "a file where the folder should be");
  writeFile(dir.path("in.json"), archive(R"(,"defaults":{"keepAwakeWithExternal":true},"presets":{"presets":[],"rules":[]})"));
  ScopedLogCapture log;
  model.importFrom(dir.path("in.json"));
  EXPECT_EQ(model.message(), "Не удалось загрузить настройки");
  EXPECT_TRUE(model.failed());
  // Holds only while the presets are dealt with before any setting is stored. With the order
  // reversed, the setting would remain after a failed import.
  EXPECT_FALSE(defaults.contains("keepAwakeWithExternal"));
  EXPECT_EQ(reloads, 0);
  ASSERT_EQ(log.messages("Settings").size(), 1u);
  EXPECT_TRUE(log.messages("Settings")[0].starts_with("Import failed: Cannot create the folder"));
}

TEST_F(SettingsTransferModelTest, AFileThatIsNoPlainFileOrTooLargeIsNotRead) {
  writeFile(dir.path("big.json"), "");
  // 32 MiB is 33,554,432 bytes, so this file has 33,554,433.
  ASSERT_TRUE(QFile::resize(dir.path("big.json"), 32 * 1024 * 1024 + 1));  // sparse: one byte over
  ASSERT_TRUE(QFile::link("/dev/zero", dir.path("endless.json")));        // a name that looks like a file
  for (const QString& path : {dir.path("big.json"), dir.path("endless.json"), dir.path("missing.json")}) {
    SCOPED_TRACE(path.toStdString());
    ScopedLogCapture log;
    // Reading the link to its end would never finish, so a missing check would show as a hanging
    // test.
    model.importFrom(path);
    EXPECT_EQ(model.message(), "Не удалось загрузить настройки");
    EXPECT_EQ(log.messages("Settings").size(), 1u);
  }
}

TEST_F(SettingsTransferModelTest, AnImportNeverSwitchesOnACommandChannelNorRunsACommandRule) {
  // Each entry tries to get past a guard: escaped key names, an "isEnabled" that reads as true
  // in other forms, a second "isEnabled" member, a rule without one.
  writeFile(dir.path("in.json"),
            archive(R"(,"defaults":{"commandLine\u0045nabled":true,"httpInterfaceEnabled":true,)"
                    R"("httpInterfacePort":80,"distributedNotificationsEnabled":true,"httpInterfaceToken":"stolen",)"
                    R"("experimentalEnabled":true,"\u005fhidden":true,"keepAwakeWithExternal":true},)"
                    R"("presets":{"presets":[],"rules":[)"
                    R"({"id":"AAAAAAAA-1111-3333-4444-555555555555","isEnabled":1,"trigger":{"focus":{"isOn":true}},"command":"a"},)"
                    R"({"id":"AAAAAAAA-2222-3333-4444-555555555555","isEnabled":"true","trigger":{"focus":{"isOn":true}},"command":"b"},)"
                    R"({"id":"AAAAAAAA-3333-3333-4444-555555555555","isEnabled":false,"trigger":{"focus":{"isOn":true}},"command":"c","isEnabled":true},)"
                    R"({"id":"AAAAAAAA-4444-3333-4444-555555555555","trigger":{"focus":{"isOn":true}},"command":"d"},)"
                    R"({"id":"AAAAAAAA-5555-3333-4444-555555555555","isEnabled":true,"trigger":{"focus":{"isOn":true}},"command":["e"]})"
                    "]}"));
  model.importFrom(dir.path("in.json"));
  ASSERT_FALSE(model.failed()) << *model.message();
  // Compares the whole store, so one of eight keys gets through. The escapes decode to
  // commandLineEnabled and _hidden, which means names have to be judged after JSON decoding.
  EXPECT_EQ(defaults.dictionary(), (PropertyDictionary{{"keepAwakeWithExternal", PropertyValue(true)}}));
  const auto loaded = store.load();
  // ASSERT is not needed here: the loop below works with any number of rules.
  EXPECT_EQ(loaded.rules.size(), 4u);  // the one whose command is no text cannot be read, so never runs
  for (const auto& rule : loaded.rules) {
    SCOPED_TRACE(*rule.command);
    EXPECT_FALSE(rule.isEnabled);
  }
  // Five rules arrive and the tally is 4, the same number that loads back.
  EXPECT_TRUE(model.message()->ends_with("Правила с командой выключены (4): проверьте и включите их в «Правилах»"));
}

TEST_F(SettingsTransferModelTest, AnArchiveWithoutPresetsLeavesThePresetsFileAlone) {
  ASSERT_TRUE(QDir().mkpath(dir.path("data")));
  writeFile(presetsPath(), R"({"presets":[{}],"rules":[]})");
  writeFile(dir.path("in.json"), archive(R"(,"defaults":{"keepAwakeWithExternal":false})"));
  model.importFrom(dir.path("in.json"));
  // Presets and rules are counted from the archive, not from the file on disk, which holds one
  // preset. A value of false still counts as a setting, and without command rules the last
  // sentence is missing.
  EXPECT_EQ(model.message(),
            "Загружено: пресетов 0, правил 0, настроек 1. Перезапустите приложение, чтобы всё применилось");
  EXPECT_EQ(readFile(presetsPath()), R"({"presets":[{}],"rules":[]})");
  EXPECT_FALSE(QFile::exists(store.backupPath(0)));
  EXPECT_EQ(reloads, 0);
}

TEST_F(SettingsTransferModelTest, TheRestartRequestStaysAfterLaterImports) {
  writeFile(dir.path("in.json"), archive(R"(,"defaults":{})"));
  // Valid JSON, but an array instead of an object, so it is refused as no settings file.
  writeFile(dir.path("bad.json"), "[]");
  QSignalSpy restart(&model, &SettingsTransferModel::needsRestartChanged);
  // Even an archive with empty defaults succeeds and asks for a restart; the second import finds
  // the request already set and must not signal again.
  model.importFrom(dir.path("in.json"));
  model.importFrom(dir.path("in.json"));
  EXPECT_TRUE(model.needsRestart());
  model.importFrom(dir.path("bad.json"));
  EXPECT_EQ(model.message(), "Это не файл настроек Tarnivox");
  // A refused import replaces the message but does not withdraw the restart that the earlier one
  // needs.
  EXPECT_TRUE(model.needsRestart());
  EXPECT_EQ(restart.count(), 1);
}

}  // namespace
}  // namespace tarnivox
