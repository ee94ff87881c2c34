#pragma once
// One titled section of a main-window page: a rule, then the label (symbol tile, title, caption)
// beside the content when the section is at least 600 points wide and the content keeps its least
// width beside the label, above it otherwise. One
// box layout switches its direction, so the content keeps its state. A page suppresses the rule
// for a subtree by setting the property `ruleProperty` to false on an ancestor.

#include <optional>
#include <string>

#include <QColor>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QLabel;

namespace tarnivox {

class PageSection : public QWidget {
  Q_OBJECT

 public:
  struct Label {
    QString title;
    std::optional<QString> caption;
    std::optional<QString> about;
    std::optional<std::string> symbol;
    QColor tint;
  };

  PageSection(Label label, QWidget* content, QWidget* parent = nullptr);

  bool isWide() const { return wide_; }
  bool showsRule() const { return showsRule_; }
  QWidget* label() const { return label_; }
  QWidget* content() const { return content_; }
  QLabel* aboutText() const { return about_; }
  QSize minimumSizeHint() const override;

  static constexpr const char* ruleProperty = "pageSectionRule";
  static constexpr int wideFrom = 600;
  static constexpr int labelWidth = 180;
  static constexpr int wideSpacing = 24;
  static constexpr int narrowSpacing = 12;
  static constexpr int ruleGap = 18;
  static constexpr int bottomPadding = 22;
  static constexpr int aboutMaximumWidth = 620;
  static constexpr double ruleOpacity = 0.12;

 signals:
  // The section went from wide to narrow or back.
  void wideChanged(bool wide);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void setWide(bool wide);
  bool fitsWide(int width) const;
  void reflectRule();

  bool wide_ = true;
  int wideLabelWidth_ = labelWidth;
  bool showsRule_ = true;
  QBoxLayout* body_;
  QWidget* label_;
  QWidget* column_;
  QWidget* content_;
  QLabel* about_ = nullptr;
};

}  // namespace tarnivox
