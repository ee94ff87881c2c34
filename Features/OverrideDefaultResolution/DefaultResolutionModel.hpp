#pragma once
// The default resolution of every monitor of one model, written to the system's override
// property lists through the administrator step. Per file it remembers exactly what it wrote
// and what lay there before ("displayOverrideFiles"), so that a reset brings the earlier file
// back byte for byte; a file changed outside the application is left alone.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "Entities/Common/Base64.hpp"
#include "Entities/Common/Json.hpp"
#include "Entities/Common/Logger.hpp"
#include "Entities/Display/DisplayOverridePlist.hpp"
#include "Entities/Display/DisplayOverrideRecord.hpp"
#include "Entities/Services/Display/DisplayOverrideFiles.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"

namespace tarnivox {

class DefaultResolutionModel : public QObject {
  Q_OBJECT

 public:
  static constexpr char recordsKey[] = "displayOverrideFiles";

  // One file this application wrote.
  using Record = DisplayOverrideRecord;

  DefaultResolutionModel(DisplayOverrideFiles& files, SettingsStore& defaults, QObject* parent = nullptr);
  ~DefaultResolutionModel() override;

  // The mode installed here at the override path, while our file is still in place.
  std::optional<DisplayOverridePlist::Mode> installed(const std::string& path) const;
  QCoro::Task<void> install(DisplayOverridePlist::Mode mode, std::string hardwareKey);
  QCoro::Task<void> reset(std::string path);

  // The Russian text of the last failure, by override path.
  const std::map<std::string, QString>& errors() const { return errors_; }
  // The paths whose administrator write is in progress.
  const std::set<std::string>& busy() const { return busy_; }
  const std::map<std::string, Record>& records() const { return records_; }

  static QString message(DisplayOverridePlist::Failure failure);
  static QString writeFailureText();

 signals:
  void errorsChanged();
  void busyChanged();
  void recordsChanged();

 private:
  void save();
  void setError(const std::string& path, std::optional<QString> text);
  void setBusy(const std::string& path, bool busy);
  // Whether the error means the user dismissed the administrator prompt.
  static bool isCancellation(const std::exception& error);

  DisplayOverrideFiles& files_;
  SettingsStore& defaults_;
  std::map<std::string, QString> errors_;
  std::set<std::string> busy_;
  std::map<std::string, Record> records_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  Logger log_{"DisplayOverrides"};
};

}  // namespace tarnivox
