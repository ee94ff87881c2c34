#pragma once
// The main window's page of virtual screens: the list of the user's screens (each live one with
// its picture-in-picture button), two illustrated explainers, four uses and the way to the
// studio. The page keeps no state, writes no setting and calls no model itself: the list is the
// virtual-screens section's, the button the picture-in-picture control's.

#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QWidget>

namespace tarnivox {

class PageScaffold;
class VirtualScreenScene;
class VirtualScreensSection;

class VirtualScreensPage : public QWidget {
  Q_OBJECT

 public:
  struct UseCase {
    std::string symbol;
    QColor tint;
    QString title;
    QString detail;
  };
  static std::vector<UseCase> uses();

  // `parent` must be inside the root view whose environment holds the models.
  VirtualScreensPage(bool animates, std::function<void()> onStudio, QWidget* parent);

  PageScaffold* scaffold() const { return scaffold_; }
  // Absent without the virtual-screens model.
  VirtualScreensSection* list() const { return list_; }
  const std::vector<VirtualScreenScene*>& scenes() const { return scenes_; }
  QWidget* explainers() const { return explainers_; }
  const std::vector<QWidget*>& explainerCards() const { return cards_; }
  const std::vector<QWidget*>& useItems() const { return useItems_; }
  QAbstractButton* studioLink() const { return studioLink_; }

  static constexpr int explainerMinimumWidth = 300;
  static constexpr int explainerGap = 12;
  static constexpr int sceneHeight = 132;
  static constexpr double cardRadius = 14;

 private:
  QWidget* explainer(bool lost, const QString& title, const QString& text, bool animates);
  QWidget* use(const UseCase& useCase);

  PageScaffold* scaffold_ = nullptr;
  VirtualScreensSection* list_ = nullptr;
  QWidget* explainers_ = nullptr;
  std::vector<VirtualScreenScene*> scenes_;
  std::vector<QWidget*> cards_;
  std::vector<QWidget*> useItems_;
  QAbstractButton* studioLink_ = nullptr;
};

}  // namespace tarnivox
