#pragma once
// The main window's sidebar: the rows of MainWindowSidebarContent, one widget each, and the
// footer. The router's section decides which row is highlighted; only a click on a row writes the
// router. The owner hands in new rows, the highlighted section and the footer when they change.

#include <optional>
#include <vector>

#include <QStringList>
#include <QWidget>

#include "Screens/MainWindow/MainWindowSidebarContent.hpp"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tarnivox {

class MainWindowRouter;

// One row of the sidebar: a group title, or a symbol tile with a title (and a display's summary)
// and a count badge. Assistive technologies see a list item that is selected while highlighted.
class SidebarRowView : public QWidget {
  Q_OBJECT

 public:
  SidebarRowView(SidebarRow row, MainWindowRouter& router, QWidget* parent = nullptr);

  const SidebarRow& row() const { return row_; }
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);

  static constexpr int groupTitleHeight = 30;
  static constexpr int rowHeight = 32;
  static constexpr int displayRowHeight = 44;
  static constexpr double horizontalPadding = 10;
  static constexpr double tileSpacing = 8;
  static constexpr double selectionRadius = 7;
  static constexpr double badgeSpacing = 6;

  // The width that shows the whole title and summary on a line each; a display's row may be
  // narrower (its name then takes two lines and its summary as many as its parts need, and only a
  // name longer than two lines or a part wider than the row ends in "…"), any other row not.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

  // A display's name and summary as drawn at the row's width, a line each.
  struct TextLines {
    QStringList title;
    QStringList summary;
  };
  TextLines displayLines(int width) const;
  // Whether any text of the row is cut short at its width.
  bool shortensText() const;

  static constexpr int titleLineLimit = 2;
  static constexpr double displayRowPadding = 5;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  SidebarRow row_;
  MainWindowRouter& router_;
  bool selected_ = false;
};

class MainWindowSidebar : public QWidget {
  Q_OBJECT

 public:
  explicit MainWindowSidebar(MainWindowRouter& router, QWidget* parent = nullptr);

  // Rebuilds the rows only when they differ from the ones shown.
  void setRows(const std::vector<SidebarRow>& rows);
  void setSelection(std::optional<MainSection> section);
  void setFooter(const QStringList& lines);

  std::vector<SidebarRowView*> rowViews() const { return views_; }
  // The highlighted row; null when none is.
  SidebarRowView* selectedRow() const;
  // The section of the row `step` rows of a section above (negative) or below the highlighted
  // one, where Up and Down lead; the first or last row's when none is highlighted.
  std::optional<MainSection> neighbour(int step) const;
  QStringList footer() const;

  static constexpr int minimumWidth = 220;
  // The window's default width leaves the detail column its ideal width beside it; a display's
  // summary that does not fit takes a second line.
  static constexpr int idealWidth = 250;
  static constexpr int maximumWidth = 320;
  static constexpr double backgroundOpacity = 0.035;
  static constexpr int contentMargin = 6;

  QSize sizeHint() const override { return {idealWidth, QWidget::sizeHint().height()}; }
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  // The sidebar looks the same with the focus and without it (the focus ring shows it), so the
  // focus coming and going (the window activated, the tour's sheet taking over) repaints nothing.
  void focusInEvent(QFocusEvent*) override {}
  void focusOutEvent(QFocusEvent*) override {}
  // Up and Down move the highlight and open its page.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  MainWindowRouter& router_;
  std::vector<SidebarRow> rows_;
  std::vector<SidebarRowView*> views_;
  std::optional<MainSection> selection_;
  QVBoxLayout* list_;
  QScrollArea* scroll_;
  QLabel* count_;
  QLabel* preset_;
};

}  // namespace tarnivox
