#pragma once
// Which section the main window shows, shared by its pages, the command executor and the
// status-item menu; and the hook a page calls to bring the main window up.

#include <functional>
#include <optional>
#include <string_view>

#include <QObject>

namespace tarnivox {

// The main window's sections without a payload; `virtualScreens` is the virtual-screens page.
enum class MainSection { desk, presets, rules, links, hotkeys, virtualScreens, studio, general, console, panel };

class MainWindowRouter : public QObject {
  Q_OBJECT

 public:
  // The identifier of the main window.
  static constexpr std::string_view windowID = "main";

  explicit MainWindowRouter(QObject* parent = nullptr) : QObject(parent) {}

  std::optional<MainSection> section() const { return section_; }
  void setSection(std::optional<MainSection> section);

  // Called when a page asks for the main window; set by the composition root.
  std::function<void()> open;

 signals:
  void sectionChanged();

 private:
  std::optional<MainSection> section_;
};

}  // namespace tarnivox
