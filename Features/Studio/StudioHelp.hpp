#pragma once
// The studio's three-page help: what the studio does, what it needs and how to leave it, each a
// title over a drawing and a paragraph, with a footer that steps back and forth over the page
// dots. Return is the trailing button: "Дальше", and "Понятно" (which closes) on the last page.

#include <functional>
#include <optional>

#include <QWidget>

namespace tarnivox {

class PanelChip;
class RecordingArt;
class SceneLoop;
class SplitArt;
class StepDots;
class StepPages;

class StudioHelp : public QWidget {
  Q_OBJECT

 public:
  enum class Step { what = 0, needs = 1, exit = 2 };
  static std::optional<Step> step(int raw);
  static constexpr int stepCount = 3;
  static constexpr QSize fixedSize{400, 330};

  // `onMore` may be empty: the first page then offers no "Подробнее".
  StudioHelp(bool animates, std::function<void()> onMore, std::function<void()> onClose, QWidget* parent = nullptr);

  Step step() const { return step_; }
  // Moves by `offset` pages; a page outside the three is ignored.
  void go(int offset);
  // The trailing button's action: "Дальше", or "Понятно" on the last page.
  void performDefault();

  PanelChip* backButton() const { return back_; }
  PanelChip* moreButton() const { return more_; }
  PanelChip* nextButton() const { return next_; }
  PanelChip* doneButton() const { return done_; }
  StepDots& dots() const { return *dots_; }
  StepPages& pages() const { return *pages_; }
  SplitArt& splitArt() const { return *split_; }
  SceneLoop& splitLoop() const { return *splitLoop_; }
  RecordingArt& recording() const { return *recording_; }
  SceneLoop& pulse() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool animatesNow() const;
  QWidget* page(const QString& title, const QString& paragraph, QWidget* art);
  QWidget* recordingArt();
  QWidget* keyboardArt();
  void reflect();

  bool animates_;
  std::function<void()> onMore_;
  std::function<void()> onClose_;
  Step step_ = Step::what;
  StepPages* pages_ = nullptr;
  StepDots* dots_ = nullptr;
  SplitArt* split_ = nullptr;
  SceneLoop* splitLoop_ = nullptr;
  RecordingArt* recording_ = nullptr;
  PanelChip* back_ = nullptr;
  PanelChip* more_ = nullptr;
  PanelChip* next_ = nullptr;
  PanelChip* done_ = nullptr;
};

}  // namespace tarnivox
