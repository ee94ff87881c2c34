// TarnivoxWidgets: the brightness and presets widgets and the six controls in a window of their
// own, over the snapshot the application publishes.
//
//   TarnivoxWidgets [--gallery] [--preset <UUID>] [--blackout <hardware key>] [--render <folder>]
//
// --gallery shows the gallery's previews; --preset and --blackout set up the two configurable
// controls for the run; --render writes the placeholder, gallery, timeline and controls as PNGs
// into the folder and exits.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QHBoxLayout>
#include <QPixmap>

#include <cstdio>

#include "Platform/Widgets/WidgetDisplayQuery.hpp"
#include "Platform/Widgets/WidgetPresetQuery.hpp"
#include "Shared/Controls/FocusRing.hpp"
#include "Shared/Controls/PopupAccessibility.hpp"
#include "WidgetExtension/WidgetHost.hpp"
#include "WidgetExtension/WidgetViews.hpp"

using namespace tarnivox;

namespace {

// The two widgets of one snapshot side by side.
QPixmap renderWidgets(const WidgetSnapshot& snapshot) {
  // Nothing appears on screen: grab() paints the hidden pair into a pixmap that outlives it. The
  // layout makes both views children of pair, so they are deleted with it.
  QWidget pair;
  auto* layout = new QHBoxLayout(&pair);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(16);
  auto* brightness = new BrightnessWidgetView;
  auto* presets = new PresetsWidgetView;
  // The snapshots go in before adjustSize(), because the number of displays decides the brightness
  // widget's height: 170 for two, 202 for three.
  brightness->setSnapshot(snapshot);
  presets->setSnapshot(snapshot);
  layout->addWidget(brightness);
  layout->addWidget(presets);
  pair.adjustSize();
  return pair.grab();
}

QPixmap renderControls(const std::vector<ControlState>& states) {
  QWidget row;
  auto* layout = new QHBoxLayout(&row);
  layout->setContentsMargins(16, 16, 16, 16);
  for (const auto& state : states) {
    auto* control = new ControlView;
    control->setState(state);
    layout->addWidget(control);
  }
  row.adjustSize();
  return row.grab();
}

// The suffix makes QPixmap choose the PNG format. A failure is reported here, so the caller needs
// only the result.
bool save(const QPixmap& pixmap, const QDir& folder, const QString& name) {
  const auto path = folder.filePath(name + ".png");
  if (pixmap.save(path)) return true;
  std::fprintf(stderr, "Could not write %s\n", qPrintable(path));
  return false;
}

}  // namespace

// The exit code is 2 when --preset or --blackout finds no match, and 1 when the folder or a
// picture can't be written. A finished render gives 0, and the window gives the event loop's own
// code.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  listPopupsForAccessibility();
  FocusRing::install();
  QApplication::setApplicationName("TarnivoxWidgets");
  QCommandLineParser parser;
  parser.setApplicationDescription("The widgets and controls of Tarnivox.");
  parser.addHelpOption();
  const QCommandLineOption gallery("gallery", "Show the gallery's previews.");
  const QCommandLineOption preset("preset", "The preset control's preset.", "UUID");
  const QCommandLineOption blackout("blackout", "The blackout control's display.", "key");
  const QCommandLineOption render("render", "Write the renders into the folder and exit.", "folder");
  parser.addOptions({gallery, preset, blackout, render});
  // process() ends the program itself for --help and for unknown options.
  parser.process(app);

  ControlConfiguration configuration;
  if (parser.isSet(preset)) {
    const auto id = Uuid::parse(parser.value(preset).toStdString());
    // A malformed UUID skips the query and leaves the list empty, so it ends in the same message
    // as an unknown one.
    const auto found = id ? WidgetPresetQuery::entities({*id}) : std::vector<WidgetPresetEntity>{};
    if (found.empty()) {
      std::fprintf(stderr, "No preset %s in the widget snapshot\n", qPrintable(parser.value(preset)));
      return 2;
    }
    configuration.preset = found.front();
  }
  if (parser.isSet(blackout)) {
    const auto found = WidgetDisplayQuery::entities({parser.value(blackout).toStdString()});
    if (found.empty()) {
      std::fprintf(stderr, "No display %s in the widget snapshot\n", qPrintable(parser.value(blackout)));
      return 2;
    }
    configuration.display = found.front();
  }

  const SnapshotProvider provider;
  if (parser.isSet(render)) {
    const QDir folder(parser.value(render));
    // mkpath() also succeeds when the folder already exists.
    if (!QDir().mkpath(folder.path())) {
      std::fprintf(stderr, "Could not make %s\n", qPrintable(folder.path()));
      return 1;
    }
    const auto snapshot = WidgetStore::load(provider.file);
    std::vector<ControlState> states;
    // The states are computed straight from the stored snapshot and the options, without a
    // WidgetHost, in the same bundle order as in the window.
    for (const auto kind : WidgetBundle::controls) states.push_back(Control::state(kind, configuration, snapshot));
    // The && chain stops at the first failed write: the later pictures aren't rendered, and those
    // already written stay.
    const bool written = save(renderWidgets(provider.placeholder().snapshot), folder, "placeholder") &&
                         save(renderWidgets(provider.snapshot(true).snapshot), folder, "gallery") &&
                         save(renderWidgets(provider.timeline().entries.front().snapshot), folder, "timeline") &&
                         save(renderControls(states), folder, "controls");
    return written ? 0 : 1;
  }

  // The host is declared before the window, which keeps a reference to it, because locals are
  // destroyed in reverse order. --gallery is read only here, so it has no effect together with
  // --render.
  WidgetHost host(provider, configuration, parser.isSet(gallery), QDBusConnection::sessionBus());
  WidgetsWindow window(host);
  window.show();
  return QApplication::exec();
}
