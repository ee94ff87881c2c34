// Our own buttons show a text as it was typed: a name like «Rock & Roll» binds no Alt key, is
// painted with its "&" and read out whole, while a shortcut set on purpose stays and presses.
#include "Shared/Controls/LiteralButton.hpp"

#include <functional>
#include <memory>

#include <QAccessible>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "Shared/Controls/CopyButton.hpp"
#include "Shared/Controls/LinkButton.hpp"
#include "Shared/Controls/LookTile.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/PanelDisclosureButton.hpp"
#include "Shared/Controls/PanelSwitch.hpp"
#include "Shared/Controls/SymbolButton.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

const QString kTyped = QStringLiteral("Rock & Roll");

struct Control {
  const char* name;
  // The control showing `text`, through its constructor or setText as its users give it one.
  std::function<LiteralButton*(const QString& text, Clock& clock)> make;
  bool showsText;  // paints its text and is read out by it; the others have a name of their own
};

std::vector<Control> controls() {
  const auto identity = [](LookTile::Color colour) { return colour; };
  const auto withText = [](LiteralButton* button, const QString& text) {
    button->setText(text);
    return button;
  };
  return {
      {"PanelChip", [](const QString& text, Clock&) { return new PanelChip(text); }, true},
      {"LookTile", [=](const QString& text, Clock&) { return new LookTile(text, false, identity, {}); }, true},
      {"LinkButton", [](const QString& text, Clock&) { return new LinkButton(text, "heart.fill"); }, true},
      {"SymbolButton",
       [=](const QString& text, Clock&) { return withText(new SymbolButton("gearshape", "Настройки", 13, QFont::Normal), text); },
       false},
      {"PanelSwitch", [=](const QString& text, Clock&) { return withText(new PanelSwitch("Включено"), text); }, false},
      {"PanelDisclosureButton", [=](const QString& text, Clock&) { return withText(new PanelDisclosureButton, text); }, false},
      {"CopyButton",
       [=](const QString& text, Clock& clock) {
         return withText(new CopyButton("Копировать", "Скопировать ключ", [] { return QString(); }, clock), text);
       },
       false},
  };
}

class LiteralButtonTest : public ::testing::Test {
 protected:
  // `button` alone in an active window, so that a window's shortcuts reach it.
  void showActive(LiteralButton* button) {
    window = std::make_unique<QWidget>();
    auto* layout = new QHBoxLayout(window.get());
    layout->addWidget(button);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  // Whether Alt with `key` presses the button. A shortcut holds the button down and lets go of
  // it with a click a moment later; that click is awaited, so the next key finds it at rest.
  bool altPresses(LiteralButton* button, Qt::Key key) {
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    QTest::keyClick(window.get(), key, Qt::AltModifier);
    if (!button->isDown()) return false;
    EXPECT_TRUE(!clicks.isEmpty() || clicks.wait(10000)) << "the shortcut's click";
    return true;
  }

  VirtualClock clock;
  testing::ScopedAnimationClock animations{clock};
  std::unique_ptr<QWidget> window;
};

TEST_F(LiteralButtonTest, AnAmpersandInTheTextBindsNoKeyAndAShortcutSetOnPurposeStays) {
  for (const auto& control : controls()) {
    SCOPED_TRACE(control.name);
    auto* button = control.make(kTyped, clock);
    showActive(button);
    EXPECT_EQ(button->text(), kTyped);
    EXPECT_TRUE(button->shortcut().isEmpty());
    EXPECT_FALSE(altPresses(button, Qt::Key_Space)) << "Qt's mark would bind the character after it";

    // The text as a property goes the same way.
    button->setProperty("text", QStringLiteral("R&B"));
    EXPECT_TRUE(button->shortcut().isEmpty());
    EXPECT_FALSE(altPresses(button, Qt::Key_B));

    const QKeySequence chosen(Qt::ALT | Qt::Key_K);
    button->setShortcut(chosen);
    button->setText(QStringLiteral("Jazz&Blues"));
    EXPECT_EQ(button->shortcut(), chosen);
    EXPECT_FALSE(altPresses(button, Qt::Key_B));
    EXPECT_TRUE(altPresses(button, Qt::Key_K)) << "the shortcut set on purpose presses the button";
    button->setText(QString());
    EXPECT_EQ(button->shortcut(), chosen);
  }
}

TEST_F(LiteralButtonTest, AnAmpersandIsReadOutAndPaintedAsTyped) {
  for (const auto& control : controls()) {
    SCOPED_TRACE(control.name);
    std::unique_ptr<LiteralButton> button(control.make(kTyped, clock));
    auto* accessible = QAccessible::queryAccessibleInterface(button.get());
    ASSERT_NE(accessible, nullptr);
    if (control.showsText) {
      EXPECT_EQ(accessible->text(QAccessible::Name), kTyped);
    }
    // No key is announced for any of its actions.
    if (auto* actions = accessible->actionInterface()) {
      for (const auto& action : actions->actionNames())
        for (const auto& binding : actions->keyBindingsForAction(action)) {
          EXPECT_TRUE(binding.isEmpty()) << binding.toStdString();
        }
    }
    if (!control.showsText) continue;

    // The "&" is drawn: the control differs from one showing the text without it, as Qt shows a
    // mnemonic's mark when it hides it.
    std::unique_ptr<LiteralButton> spaced(control.make(QStringLiteral("Rock  Roll"), clock));
    const QSize size = button->sizeHint().expandedTo(QSize(120, 24));
    button->resize(size);
    spaced->resize(size);
    EXPECT_NE(testing::renderWidget(*button, 2), testing::renderWidget(*spaced, 2));
  }

  // For review: each control that paints its text, with a name holding "&".
  QWidget row;
  auto* layout = new QHBoxLayout(&row);
  layout->setContentsMargins(8, 8, 8, 8);
  for (const auto& control : controls())
    if (control.showsText) layout->addWidget(control.make(kTyped, clock));
  row.resize(row.sizeHint().expandedTo(QSize(360, 0)));
  testing::renderViews(row, "literal-buttons");
}

}  // namespace
}  // namespace tarnivox
