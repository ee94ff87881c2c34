/*
 * Decides what the tour says and how it reacts, as functions of a step and a Desktop that keep no
 * state and touch no widget. step() holds the range check, moved() builds on it, and onKey() asks
 * moved() and buttons(), so keys and visible buttons follow the same rules. heading() and
 * features() choose their wording from what the desktop offers, and an empty reason there means
 * the feature is available.
 */
#include "Screens/MainWindow/Tour/WelcomeTourContent.hpp"

namespace tarnivox::WelcomeTourContent {

// The cast relies on the steps being numbered from 0 without gaps. With seven steps 6 is the last
// valid number; −1 and 7 give nothing.
std::optional<Step> step(int raw) {
  if (raw < 0 || raw >= stepCount) return std::nullopt;
  return Step(raw);
}

// Does not wrap round: one back from the first step is −1, one on from the last is 7, and both
// give nothing.
std::optional<Step> moved(Step from, int offset) { return step(int(from) + offset); }

namespace {

// Four wordings, from tray or no tray and keys or no keys. The shared sentence has no full stop,
// because each branch continues it in its own way.
Heading panelHeading(const Desktop& desktop) {
  const QString panel = QStringLiteral("Яркость, громкость, разрешение и пресеты всех экранов — в одной панели");
  if (desktop.hasSystemTray) {
    // Starts with its own space, so that an absent combination leaves no trailing blank in the
    // paragraph.
    const QString keys = desktop.panelKeys ? QStringLiteral(" %1 открывает её откуда угодно, даже если значок спрятан.")
                                                 .arg(*desktop.panelKeys)
                                           : QString();
    return {QStringLiteral("«Пульт» живёт в системном трее"), panel + QStringLiteral(" под значком в системном трее.") + keys};
  }
  // Without a tray there is no icon to click: the keys are the way to it.
  const QString keys = desktop.panelKeys
                           ? QStringLiteral("её открывает %1 откуда угодно.").arg(*desktop.panelKeys)
                           : QStringLiteral("задайте сочетание для неё в «Горячих клавишах» — оно откроет её откуда "
                                            "угодно.");
  return {QStringLiteral("«Пульт» открывается сочетанием клавиш"),
          panel + QStringLiteral(". Системного трея на этом рабочем столе нет, поэтому ") + keys};
}

}  // namespace

Heading heading(Step step, const Desktop& desktop) {
  switch (step) {
    case Step::panel:
      return panelHeading(desktop);
    case Step::desk:
      return {QStringLiteral("«Стол» расставляет экраны"),
              QStringLiteral("Перетаскивайте экраны, чтобы они стояли как на столе. Инструмент «Зеркало»: перетащите "
                             "экран на другой — тот начнёт его повторять. Снять зеркало — в меню «Зеркало» у "
                             "выбранного экрана.")};
    case Step::displays:
      return {QStringLiteral("«Экраны» — все настройки в одном месте"),
              QStringLiteral("У каждого экрана своя страница: яркость и контраст, разрешение, HiDPI, экстра-яркость, "
                             "цвет и защита от сбоев раскладки.")};
    case Step::remember:
      return {QStringLiteral("Настройки экранов не теряются"),
              QStringLiteral("Когда экран переподключается — после сна или смены режима, — система часто забывает "
                             "зеркалирование и расположение. Приложение запомнит, как вы настроили экраны, и вернёт "
                             "всё само.")};
    case Step::presets:
      return {QStringLiteral("Пресеты и правила"),
              QStringLiteral("Пресет — снимок настроек всех экранов, применяется одним нажатием. Правила применяют его "
                             "сами: при подключении монитора, по приложению или по времени.")};
    case Step::features: {
      const QString where = QStringLiteral("Обе — в боковой панели главного окна, в разделе «Возможности».");
      // Counts the reasons that are not empty, 0 to 2. When the studio shares the virtual screens'
      // reason, one cause counts twice and the text says that both are unavailable.
      const int missing = int(!desktop.virtualScreensUnavailable.isEmpty()) + int(!desktop.studioUnavailable.isEmpty());
      const QString note = missing == 2   ? QStringLiteral(" В этом сеансе обе недоступны: почему — под названием.")
                           : missing == 1 ? QStringLiteral(" Одна из них в этом сеансе недоступна: почему — под "
                                                           "названием.")
                                          : QString();
      return {QStringLiteral("Ещё две возможности"), where + note};
    }
    case Step::setup:
      return {QStringLiteral("Всё готово"),
              QStringLiteral("Пара настроек напоследок — обе можно поменять позже в «Основных».")};
  }
  // Reached only with a value that is none of the enumerators, as each case returns; the heading
  // is then empty.
  return {};
}

// The order is fixed, virtual screens and then the studio, since the tour pairs illustrations with
// it by index. A reason takes the caption's place and marks the feature as unavailable.
std::array<Feature, 2> features(const Desktop& desktop) {
  const auto feature = [](const QString& title, const QString& caption, const QString& unavailable) {
    return unavailable.isEmpty() ? Feature{title, caption, true} : Feature{title, unavailable, false};
  };
  return {feature(QStringLiteral("Виртуальные экраны"), QStringLiteral("Мониторы, которых нет: для записи экрана и фоновых окон"),
                  desktop.virtualScreensUnavailable),
          feature(QStringLiteral("Студия"), QStringLiteral("Делит широкий экран на 2–4 отдельных"),
                  desktop.studioUnavailable)};
}

// The first step gives no Back, the last gives Back and Start but no Skip, and those between give
// Skip and Back. Next has no field: it is shown whenever Start is not.
Buttons buttons(Step step) { return {step != Step::setup, step != Step::panel, step == Step::setup}; }

// Steps count from 0 and people from 1, so the first dot reads «Шаг 1 из 7».
QString dotName(Step step) { return QStringLiteral("Шаг %1 из %2").arg(int(step) + 1).arg(stepCount); }

Outcome onKey(Step step, Key key) {
  switch (key) {
    case Key::escape:
      // Escape works exactly where Skip is shown; on the last step it does nothing, and the tour
      // is ended with Enter or Start.
      return buttons(step).skip ? Outcome::done : Outcome::nothing;
    case Key::enter:
      // Needs no range check: Start is missing just on steps that have another after them.
      return buttons(step).start ? Outcome::done : Outcome::forward;
    case Key::left:
      // At the first step there is nowhere to go back to, so the key is without effect, as Right
      // is at the last.
      return moved(step, -1) ? Outcome::back : Outcome::nothing;
    case Key::right:
      return moved(step, 1) ? Outcome::forward : Outcome::nothing;
  }
  return Outcome::nothing;
}

}  // namespace tarnivox::WelcomeTourContent
