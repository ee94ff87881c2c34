#pragma once
// The console page: a command line that runs the words `tvx` takes through the same handler as
// the control socket, its runs newest first with their replies, and the application's log read
// live while the page shows, filtered by level and copied as text. Both lists are views over
// list models, so a poll of the log or a new reply builds no widgets; the page keeps nothing
// the console model does not hold.

#include <optional>

#include <QAbstractListModel>
#include <QListView>
#include <QString>
#include <QWidget>

#include "Entities/Common/LogLevel.hpp"
#include "Entities/Console/LogEntry.hpp"
#include "Entities/Services/Time/Clock.hpp"
#include "Features/Console/ConsoleModel.hpp"

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QLineEdit;

namespace tarnivox {

class CopyButton;
class PageScaffold;
class RowGroup;

namespace ConsoleContent {

// What a run's second line shows.
struct Reply {
  enum class Look { primary, failure, running };
  QString text;  // empty while running
  Look look = Look::running;
  friend bool operator==(const Reply&, const Reply&) = default;
};
Reply reply(const ConsoleModel::Run& run);
// "› " and the typed line.
QString prompt(const ConsoleModel::Run& run);

// The level picker's segments: title and the lowest level shown.
struct Segment {
  QString title;
  LogLevel level;
};
const std::vector<Segment>& segments();

enum class LevelLook { secondary, primary, orange, red };
LevelLook levelLook(LogLevel level);

// What the log block shows under its header.
enum class LogState { readFailed, entries, empty };
LogState logState(const ConsoleModel& model);

// The lines `text` wraps into at `width` in `font`: each line of the text on its own, broken
// between words, and inside a word only where the word alone is wider than the line.
QStringList wrappedLines(const QString& text, const QFont& font, double width);

}  // namespace ConsoleContent

// The runs, newest first; the display text is the run's two lines.
class ConsoleRunsModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit ConsoleRunsModel(const ConsoleModel& model, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  const ConsoleModel::Run& run(int row) const;

 private:
  const ConsoleModel& model_;
};

// The visible records, newest first; the display text is the record's line.
class ConsoleEntriesModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit ConsoleEntriesModel(const ConsoleModel& model, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  const LogEntry& entry(int row) const;

 private:
  void reload();
  const ConsoleModel& model_;
  std::vector<LogEntry> visible_;  // newest first
};

// A list that does not scroll by itself: it is as tall as its rows, and the page scrolls. The
// selected rows copy as text.
class GrowingListView : public QListView {
  Q_OBJECT

 public:
  explicit GrowingListView(QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {0, 0}; }
  bool hasHeightForWidth() const override { return true; }
  // The rows' heights at that width, summed.
  int heightForWidth(int width) const override;
  // The rows changed: the view measures itself again.
  void rowsChanged();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
};

class ConsolePage : public QWidget {
  Q_OBJECT

 public:
  ConsolePage(ConsoleModel& model, Clock& clock, QWidget* parent = nullptr);
  ~ConsolePage() override;

  PageScaffold* scaffold() const { return scaffold_; }
  QLineEdit* field() const { return field_; }
  RowGroup* runsGroup() const { return runsGroup_; }
  GrowingListView* runsView() const { return runsView_; }
  ConsoleRunsModel* runs() const { return runs_; }
  QAbstractButton* segment(LogLevel level) const;
  CopyButton* copyButton() const { return copy_; }
  QLabel* readFailedLine() const { return readFailed_; }
  QLabel* emptyLine() const { return empty_; }
  GrowingListView* entriesView() const { return entriesView_; }
  ConsoleEntriesModel* entries() const { return entries_; }
  // The lines a run's reply and a record's message are shown in at the views' widths, and the
  // width they wrap at.
  QStringList replyLines(int row) const;
  QStringList entryLines(int row) const;
  double replyWidth() const;
  double messageWidth() const;

  static constexpr double fieldPoints = 12;
  static constexpr double runPoints = 11.5;
  static constexpr double entryPoints = 11;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void reflectModel();

  ConsoleModel& model_;
  PageScaffold* scaffold_;
  QLineEdit* field_;
  RowGroup* runsGroup_;
  GrowingListView* runsView_;
  ConsoleRunsModel* runs_;
  QButtonGroup* levels_;
  CopyButton* copy_;
  QLabel* readFailed_;
  QLabel* empty_;
  QWidget* entriesCard_;
  GrowingListView* entriesView_;
  ConsoleEntriesModel* entries_;
};

}  // namespace tarnivox
