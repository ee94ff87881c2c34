#pragma once
// The display page's tab bar: one `PageTabButton` per offered tab with the selected tab's rail
// sliding under them, a rule along the bottom, and, while pinned to the top of the page, the
// bar's background with the display's identity (thumbnail, name, mode) at its leading end. The
// page keeps two: the one in the page, whose buttons take the Ctrl keys, and the pinned copy.

#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QWidget>

#include "Entities/Display/DisplayID.hpp"
#include "Screens/MainWindow/Display/DisplayPageContent.hpp"
#include "Shared/Animation/AnimatedValue.hpp"

class QHBoxLayout;
class QLabel;

namespace tarnivox {

class DesktopPictures;
class DisplayThumbnail;
class PageTabButton;

class DisplayTabBar : public QWidget {
  Q_OBJECT

 public:
  // A pinned bar shows the identity and the background; only an unpinned bar binds the keys.
  DisplayTabBar(bool pinned, DisplayID display, const DesktopPictures* pictures, QWidget* parent = nullptr);

  struct Tab {
    DisplayPageTab tab;
    bool isOn = false;
    bool isMarked = false;
  };
  void setTabs(const std::vector<Tab>& tabs);
  void setIdentity(const QString& name, const std::optional<QString>& modeLine);

  const std::vector<PageTabButton*>& buttons() const { return buttons_; }
  PageTabButton* button(DisplayPageTab tab) const;
  bool isPinned() const { return pinned_; }
  QLabel* nameLabel() const { return name_; }
  QLabel* modeLabel() const { return mode_; }
  // Where the rail is drawn now, in the bar.
  QRectF railRect() const;
  // The pinned bar's identity comes in from the leading edge with a fade, and goes out the same
  // way, its top padding and background with it; `identityWentOut` follows once it is out.
  // 0 out, 1 in.
  void setIdentityShown(bool shown);
  double identityReveal() const { return identityReveal_.value(); }
  QWidget* identity() const { return identity_; }

  // A tab button was pressed or its key typed.
  std::function<void(DisplayPageTab)> onChoose;

  static constexpr int spacing = 14;
  static constexpr int pinnedTop = 16;
  static constexpr int pinnedBottom = 2;
  static constexpr int sideMargin = 24;
  static constexpr int verticalPadding = 12;
  static constexpr int identityMaximumWidth = 220;
  // The least room the identity shows in: the thumbnail and the first letters of the name.
  static constexpr int identityLeastWidth = 100;
  static constexpr double thumbnailWidth = 44;
  static constexpr double pinResponse = 0.25;
  static constexpr double pinDamping = 0.85;

 signals:
  void identityWentOut();
  // The pinned bar's height changed while it comes or goes.
  void heightChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeRail(bool animated);
  void placeIdentity();
  QRectF targetRail() const;

  bool pinned_;
  QWidget* identity_ = nullptr;
  QWidget* identitySlot_ = nullptr;  // holds the identity's place in the row while it moves
  QLabel* name_ = nullptr;
  QLabel* mode_ = nullptr;
  QHBoxLayout* row_;
  std::vector<PageTabButton*> buttons_;
  std::vector<DisplayPageTab> tabs_;
  AnimatedValue railLeft_;
  AnimatedValue railWidth_;
  bool railPlaced_ = false;
  AnimatedValue identityReveal_;
};

}  // namespace tarnivox
