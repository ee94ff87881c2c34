#pragma once
// Four steps that introduce virtual screens and end by making one: what such a screen is, what
// it is good for, how to get back a window lost on it, and the choice of its size. Return is
// "Дальше" on the first three steps and "Создать" on the last. Its state starts afresh with
// every new view and nothing is stored; whoever shows it records that it has been seen.

#include <array>
#include <memory>
#include <optional>
#include <functional>
#include <vector>

#include <QWidget>

#include "Entities/Services/Time/Clock.hpp"
#include "Features/VirtualScreens/SizeScene.hpp"
#include "Shared/Animation/AnimatedValue.hpp"

class QLabel;

namespace tarnivox {

class PanelChip;
class StepDots;
class StepPages;
class VirtualScreenScene;
class VirtualScreensModel;

class VirtualScreensOnboarding : public QWidget {
  Q_OBJECT

 public:
  enum class Step { what = 0, why = 1, lost = 2, size = 3 };
  using SizePreset = SizeScene::Preset;
  static const std::array<SizePreset, 3> presets;
  // "2560×1440 HiDPI".
  static QString label(const SizePreset& preset);

  static constexpr QSize fixedSize{440, 400};

  // `onMore` may be empty: "Подробнее" is then not offered.
  VirtualScreensOnboarding(VirtualScreensModel& model, bool animates, std::function<void()> onCustomSize,
                           std::function<void()> onMore, std::function<void()> onClose, QWidget* parent = nullptr);

  Step step() const { return step_; }
  const SizePreset& selected() const { return selected_; }
  const std::optional<SizePreset>& hovered() const { return hovered_; }
  // The preview of the size step and the scenes of the first and third.
  SizeScene& sizeScene() const { return *sizeScene_; }
  VirtualScreenScene& ghostScene() const { return *ghostScene_; }
  VirtualScreenScene& lostScene() const { return *lostScene_; }

  // Moves by `steps`; a target outside the four steps is ignored.
  void go(int steps);
  // The default action of the step: "Дальше", or "Создать" on the last.
  void performDefault();
  void hover(const std::optional<SizePreset>& preset);
  void leave(const SizePreset& preset);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool animatesNow() const;
  QWidget* illustrated(const QString& title, QWidget* art, const QString& body);
  QWidget* whyPage();
  QWidget* sizePage();
  void create();
  void reflect();
  void showReasons(bool shown);
  void applyReason(std::size_t index);

  VirtualScreensModel& model_;
  bool animates_;
  std::function<void()> onCustomSize_;
  std::function<void()> onMore_;
  std::function<void()> onClose_;
  Step step_ = Step::what;
  SizePreset selected_ = presets[1];
  std::optional<SizePreset> hovered_;

  StepPages* pages_ = nullptr;
  VirtualScreenScene* ghostScene_ = nullptr;
  VirtualScreenScene* lostScene_ = nullptr;
  SizeScene* sizeScene_ = nullptr;
  std::vector<PanelChip*> presetChips_;
  QLabel* error_ = nullptr;
  QWidget* skip_ = nullptr;
  PanelChip* back_ = nullptr;
  PanelChip* more_ = nullptr;
  PanelChip* next_ = nullptr;
  PanelChip* create_ = nullptr;
  StepDots* dots_ = nullptr;
  std::vector<QWidget*> reasons_;
  std::vector<std::unique_ptr<AnimatedValue>> reasonShown_;
  std::vector<Timer> reasonDelays_;
};

}  // namespace tarnivox
