#pragma once
// "Своё разрешение": a width and a height in points, aspect-ratio shortcuts and the HiDPI
// switch, judged against the display's limits as the user types; "Добавить" hands a valid size
// to the HiDPI model's store (turning HiDPI on when it is off) and closes the form. Invalid
// input never reaches the model: "Добавить" stays disabled and a line says why.

#include <functional>
#include <optional>

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "Entities/Display/Display.hpp"
#include "Features/ToggleHiDPI/CustomResolutionDraft.hpp"

class QLabel;
class QLineEdit;

namespace tarnivox {

class HiDPIModel;
class PanelChip;
class PanelSwitch;
class SymbolCaption;
class WorkingSpinner;

class CustomResolutionForm : public QWidget {
  Q_OBJECT

 public:
  // `done` closes the form's popover.
  CustomResolutionForm(HiDPIModel& model, Display display, SmoothScale scale, std::function<void()> done,
                       QWidget* parent = nullptr);

  const CustomResolutionDraft& draft() const { return draft_; }
  // The line under the fields; empty while there is none.
  QString message() const;
  bool isWorking() const { return working_; }

  QLineEdit* widthField() const { return width_; }
  QLineEdit* heightField() const { return height_; }
  PanelSwitch* hiDPISwitch() const { return hiDPI_; }
  PanelChip* shortcut(int index) const { return shortcuts_.at(static_cast<std::size_t>(index)); }
  PanelChip* addButton() const { return add_; }
  PanelChip* cancelButton() const { return cancel_; }
  // The form's title, also the popover's name for assistive technologies.
  static QString title() { return QStringLiteral("Своё разрешение"); }

  static constexpr int width = 280;
  static constexpr int padding = 14;
  static constexpr int spacing = 10;
  static constexpr int rowSpacing = 6;
  static constexpr int fieldWidth = 70;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void readFields();
  void reflect();
  void addResolution();
  static QCoro::Task<> add(QPointer<CustomResolutionForm> self, HiDPIModel* model, CustomResolution resolution,
                           Display display);

  HiDPIModel& model_;
  Display display_;
  std::function<void()> done_;
  CustomResolutionDraft draft_;
  bool working_ = false;

  QLineEdit* width_;
  QLineEdit* height_;
  std::vector<PanelChip*> shortcuts_;
  PanelSwitch* hiDPI_;
  SymbolCaption* message_;
  WorkingSpinner* spinner_;
  PanelChip* cancel_;
  PanelChip* add_;
};

}  // namespace tarnivox
