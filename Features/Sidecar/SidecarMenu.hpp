#pragma once
// The desk's pull-down for iPads as displays: the list of iPads to connect or disconnect and
// "Обновить список", with the last failure above the button. It shows only while the
// experimental features are on and the Sidecar facility is there, and reads the list when it
// comes on screen and every 5 s while it stays there.

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include "Entities/Services/Time/Clock.hpp"
#include "Shared/Controls/SelfHiding.hpp"

class QLabel;
class QMenu;

namespace tarnivox {

class SettingsStore;
class SidecarModel;
class WorkingSpinner;

// The pull-down's button: "iPad как монитор" after the iPad symbol, or after a turning ring
// while a switch runs, on a glass capsule.
class SidecarButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit SidecarButton(QWidget* parent = nullptr);

  bool isBusy() const { return busy_; }
  void setBusy(bool busy);
  WorkingSpinner* spinner() const { return spinner_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  static constexpr double capsuleHeight = 30;
  static constexpr double horizontalPadding = 12;
  static constexpr double spacing = 6;
  static constexpr double fontPoints = 12;
  static constexpr double symbolPoints = 12;
  static constexpr double pressedOpacity = 0.7;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The box the symbol or the ring sits in.
  QRectF symbolBox() const;

  bool busy_ = false;
  WorkingSpinner* spinner_;
};

// The last failure above the button: a warning symbol and the text in the caption style, on
// a glass capsule.
class SidecarNotice : public QWidget {
  Q_OBJECT

 public:
  explicit SidecarNotice(QWidget* parent = nullptr);

  QLabel* label() const { return label_; }
  void setText(const QString& text);

  static constexpr int horizontalPadding = 10;
  static constexpr int verticalPadding = 6;
  static constexpr int symbolSpacing = 6;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* label_;
};

class SidecarMenu : public QWidget {
  Q_OBJECT

 public:
  SidecarMenu(SidecarModel* model, SettingsStore& defaults, QWidget* parent = nullptr);
  ~SidecarMenu() override;

  SidecarButton* button() const { return button_; }
  SidecarNotice* notice() const { return notice_; }
  QLabel* errorLabel() const;
  // The pull-down as it stands now (made afresh for each opening).
  QMenu* buildMenu();
  // Whether the control has content (experimental on, the facility there).
  bool offers() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void reflectModel();

  QPointer<SidecarModel> model_;
  SettingsStore& defaults_;
  SelfHiding hiding_{*this};
  SidecarNotice* notice_ = nullptr;
  SidecarButton* button_ = nullptr;
  QPointer<QMenu> menu_;
  Timer refreshing_;
};

}  // namespace tarnivox
