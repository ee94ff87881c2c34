// A view never becomes a window of its own: built without a parent (as a caller builds it
// before placing it in a layout), in a state that hides or shows it, and while that state
// changes, no view is a visible top-level widget. Placed in a shown parent afterwards, it
// shows exactly while its model offers something.
#include <chrono>
#include <functional>
#include <memory>

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "Features/AdjustDDC/ContrastSlider.hpp"
#include "Features/AdjustDDC/DDCControlsModel.hpp"
#include "Features/AdjustDDC/MonitorControlsModel.hpp"
#include "Features/AdjustDDC/MonitorInputChip.hpp"
#include "Features/AdjustDDC/VolumeSlider.hpp"
#include "Shared/Controls/TransitionBox.hpp"
#include "Features/Brightness/XDRBoostChip.hpp"
#include "Features/Brightness/XDRBoostModel.hpp"
#include "Features/ColorProfile/ColorProfileModel.hpp"
#include "Features/ColorProfile/ColorProfilePicker.hpp"
#include "Features/ColorProfile/HDRProfileModel.hpp"
#include "Features/ColorProfile/HDRProfileRows.hpp"
#include "Features/ConnectDisplay/ConnectionModel.hpp"
#include "Features/ConnectDisplay/DisconnectDisplayButton.hpp"
#include "Features/ConnectDisplay/DisconnectedDisplaysList.hpp"
#include "Features/ForceHDR/HDRModel.hpp"
#include "Features/ForceHDR/HDRToggle.hpp"
#include "Features/RotateDisplay/RotationModel.hpp"
#include "Features/RotateDisplay/RotationPicker.hpp"
#include "Features/SignalFormat/ColorModePicker.hpp"
#include "Features/SignalFormat/SignalFormatModel.hpp"
#include "Features/SignalFormat/UnderscanSlider.hpp"
#include "Entities/Settings/Experimental.hpp"
#include "Features/SystemColor/NightShiftControls.hpp"
#include "Features/SystemColor/SystemColorFailureNote.hpp"
#include "Features/SystemColor/SystemColorModel.hpp"
#include "Features/SystemColor/SystemColorTile.hpp"
#include "Support/Doubles/FakeDDCService.hpp"
#include "Support/Doubles/FakeDisplayRepository.hpp"
#include "Support/Doubles/FakeDisplayServices.hpp"
#include "Support/Doubles/FakeLightServices.hpp"
#include "Support/RunTask.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;

// The doubles are shared by all the cases, so the monitor values, the HDR profile rows and the XDR
// chip each get a display of their own, and one case's state does not offer something to another
// case's view.
constexpr DisplayID volumeMonitor = 2;
constexpr DisplayID contrastMonitor = 3;
constexpr DisplayID inputMonitor = 4;
constexpr DisplayID hdrMonitor = 5;
constexpr DisplayID xdrPanel = 6;
// Shared by the rotation, HDR toggle, signal format and connection cases. This works because each
// offer() sets what its own view depends on anew, whatever the case before it left behind.
constexpr DisplayID safetyMonitor = 7;

// Counts every window that comes on screen while it lives, also one that is gone again at
// once (a view shown without a parent and then placed in a layout flashes up as a window).
class WindowWatch : public QObject {
 public:
  // A filter on the application object sees the events of all widgets in the GUI thread, so a
  // window is noticed even if nobody holds a pointer to it.
  WindowWatch() { QApplication::instance()->installEventFilter(this); }
  ~WindowWatch() override { QApplication::instance()->removeEventFilter(this); }
  int shown = 0;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    // Child widgets receive Show events too, so only those that are windows at that moment count.
    // A child shown inside its parent adds nothing.
    if (event->type() == QEvent::Show)
      if (const auto* widget = qobject_cast<QWidget*>(object); widget && widget->isWindow()) ++shown;
    // The event is only observed: returning true would swallow it and change the behaviour under
    // test.
    return false;
  }
};

// Models are declared after the doubles, clock and settings they refer to, since members are built
// in this order and destroyed in reverse. The lambdas from cases() capture this fixture and work
// on these members.
class ViewWindows : public ::testing::Test {
 protected:
  // One view and the means to drive it. offer() must work both before the view exists, to set the
  // state it is built in, and afterwards, to change that state under it.
  struct Case {
    const char* view;
    // Brings the model into the state that offers the view something to show, or not.
    std::function<void(bool offered)> offer;
    // Builds the view without a parent, bound to the model that offer() changes.
    std::function<std::unique_ptr<QWidget>()> make;
    // The part that comes and goes with the state, when it is not the view itself.
    std::function<QWidget*(QWidget& view)> part = [](QWidget& view) { return &view; };
  };

  // Both monitors are known from the start but have no values, so only the value comes and goes.
  // The input monitor is left out because its case adds and removes the whole monitor.
  ViewWindows() {
    ddc.monitors[volumeMonitor] = {};
    ddc.monitors[contrastMonitor] = {};
  }

  // Changes the fake monitor and then runs the model's refresh to its end, so the controls have
  // taken in the new state when this returns.
  void offerMonitorValue(DisplayID display, VCPCode code, bool offered) {
    auto& values = ddc.monitors[display].values;
    if (offered)
      values[code] = VCPValue{30, 100};
    else
      values.erase(code);
    testing::runTask(controls.refresh());
  }

  std::vector<Case> cases() {
    const auto display = [](DisplayID id) { return Display(id, "Display", false, std::nullopt, false, "Display", false, false); };
    // Two cases use this, the rows on their own and the picker that contains them. The set is
    // replaced as a whole, and displaysChanged() then makes the model look at the display again.
    const auto offerHDR = [this, display](bool offered) {
      hdr.hdrCapable = offered ? std::set<DisplayID>{hdrMonitor} : std::set<DisplayID>{};
      hdrModel.displaysChanged({display(hdrMonitor)}, [](DisplayID id) { return "k" + std::to_string(id); });
    };
    return {
        {"NightShiftControls",
         [this](bool offered) {
           // What counts is that there is a state at all: a default one is enough to offer the
           // controls, and an absent one withdraws them.
           systemColor.nightShiftState = offered ? std::optional(NightShiftState{}) : std::nullopt;
           systemColorModel.refresh();
         },
         [this] { return std::make_unique<NightShiftControls>(systemColorModel); }},
        {"SystemColorTile",
         [this](bool offered) {
           // A present value of false means switched off but available, so the tile must show;
           // only an absent value hides it.
           systemColor.trueToneState = offered ? std::optional(false) : std::nullopt;
           systemColorModel.refresh();
         },
         [this] { return std::make_unique<SystemColorTile>(PanelWidget::trueTone, systemColorModel); }},
        {"SystemColorFailureNote",
         [this](bool offered) {
           systemColor.refuse = offered;  // the note tells of a refused switch
           // The same switch is thrown in both states. Refused, it brings the note up; accepted,
           // it must clear the note left by an earlier refusal.
           systemColorModel.setGrayscale(true);
         },
         [this] { return std::make_unique<SystemColorFailureNote>(systemColorModel); }},
        {"HDRProfileRows", offerHDR,
         [this] { return std::make_unique<HDRProfileRows>(hdrMonitor, std::vector<ColorProfile>{}, hdrModel); }},
        {"ColorProfilePicker", offerHDR,
         [this] { return std::make_unique<ColorProfilePicker>(hdrMonitor, profileModel, &hdrModel); },
         [](QWidget& view) -> QWidget* { return static_cast<ColorProfilePicker&>(view).hdrRows(); }},
        {"VolumeSlider", [this](bool offered) { offerMonitorValue(volumeMonitor, VCPCode::volume, offered); },
         [this] { return std::make_unique<VolumeSlider>(volumeMonitor, &controls); }},
        {"ContrastSlider", [this](bool offered) { offerMonitorValue(contrastMonitor, VCPCode::contrast, offered); },
         [this] { return std::make_unique<ContrastSlider>(contrastMonitor, &controls); }},
        {"MonitorInputChip",
         [this](bool offered) {
           // Offered, the monitor has a current input and a capabilities text listing the two
           // inputs 0F and 11. Withdrawn, it vanishes altogether instead of just losing the value.
           if (offered)
             ddc.monitors[inputMonitor] = {{{VCPCode::input, VCPValue{0x0F, 0x11}}}, "(vcp(60(0F 11)))"};
           else
             ddc.monitors.erase(inputMonitor);
           testing::runTask(monitorModel.refresh());
         },
         [this] { return std::make_unique<MonitorInputChip>(inputMonitor, &monitorModel); }},
        {"XDRBoostChip",
         [this](bool offered) {
           // The panel is either in the map with its headroom or missing from it; the refresh then
           // brings the model up to date.
           xdr.headroomMap = offered ? std::map<DisplayID, EDRHeadroom>{{xdrPanel, {1, 16, true, false}}}
                                     : std::map<DisplayID, EDRHeadroom>{};
           xdrModel.refresh();
         },
         [this] { return std::make_unique<XDRBoostChip>(xdrPanel, xdrModel); }},
        {"RotationPicker",
         [this](bool offered) {
           rotation.rotatable = offered ? std::set<DisplayID>{safetyMonitor} : std::set<DisplayID>{};
           rotationModel.displaysChanged({safetyMonitor});
         },
         [this] { return std::make_unique<RotationPicker>(safetyMonitor, &rotationModel); }},
        {"HDRToggle",
         [this](bool offered) {
           // The experimental setting is on in both states, so the display's HDR capability alone
           // decides. It is set here because another case switches it off in the same store.
           defaults.setValue(Experimental::defaultsKey, PropertyValue(true));
           hdr.hdrCapable = offered ? std::set<DisplayID>{safetyMonitor} : std::set<DisplayID>{};
           forcedHDR.displaysChanged({safetyMonitor}, [](DisplayID) { return std::string(); });
         },
         [this] { return std::make_unique<HDRToggle>(safetyMonitor, &forcedHDR, defaults); }},
        {"ColorModePicker",
         [this](bool offered) {
           defaults.setValue(Experimental::defaultsKey, PropertyValue(true));
           // A picker needs a choice: with the 8 and the 10 mode it is offered, with the 8 mode
           // alone it is not. The current mode is the same either way.
           signal.offered[safetyMonitor] = offered ? std::vector<DisplayColorMode>{{8, 1, 0, 0}, {10, 1, 0, 0}}
                                                   : std::vector<DisplayColorMode>{{8, 1, 0, 0}};
           signal.current[safetyMonitor] = {8, 1, 0, 0};
           signalModel.displaysChanged({safetyMonitor}, [](DisplayID) { return std::string(); });
         },
         [this] { return std::make_unique<ColorModePicker>(safetyMonitor, &signalModel, defaults); }},
        {"UnderscanSlider",
         [this](bool offered) {
           if (offered)
             signal.underscans[safetyMonitor] = Underscan{1, {0, 1}};
           else
             signal.underscans.erase(safetyMonitor);
           signalModel.displaysChanged({safetyMonitor}, [](DisplayID) { return std::string(); });
         },
         [this] { return std::make_unique<UnderscanSlider>(safetyMonitor, &signalModel); }},
        {"DisconnectDisplayButton",
         [this](bool offered) { defaults.setValue(Experimental::defaultsKey, PropertyValue(offered)); },
         [this, display] {
           // For this button the setting alone is the offer: its display and connection model stay
           // the same while offer() switches the experimental setting on and off.
           return std::make_unique<DisconnectDisplayButton>(display(safetyMonitor), "k", &connection, defaults);
         }},
        {"DisconnectedDisplaysList",
         [this](bool offered) {
           // Display 1 is placed as well, so the disconnected display is not the only one. Both
           // are announced on each call, before the disconnect or the reconnect.
           connection.displaysChanged({placementOf(1), placementOf(safetyMonitor)});
           if (offered)
             connection.disconnect(safetyMonitor, "Display", "k", false);
           else
             connection.reconnectAll();
           clock.advance(2s);  // a card comes and goes on a spring
         },
         [this] { return std::make_unique<DisconnectedDisplaysList>(&connection); }},
        {"TransitionBox",
         [this](bool offered) {
           // Remembered for a box that is not built yet: make() reads it as the initial state,
           // while an existing box is told directly on the next line.
           shownBox = offered;
           if (box) box->setShown(offered);
           clock.advance(2s);  // to the end of the transition
         },
         [this] {
           auto made = std::make_unique<TransitionBox>(new QLabel(QStringLiteral("Содержимое")), true,
                                                       Motion::spring(0.3, 1), shownBox);
           // A second, non-owning pointer, through which offer() reaches the box after the test
           // has handed the view over to a host.
           box = made.get();
           return made;
         }},
    };
  }

  // Declared first because the animation clock and most of the models below run on it. Advancing
  // it therefore moves their timers and the views' transitions together.
  VirtualClock clock;
  testing::ScopedAnimationClock animations{clock};
  MemorySettingsStore defaults;

  testing::FakeSystemColorService systemColor;
  SystemColorModel systemColorModel{systemColor, clock};

  testing::FakeColorProfileService profiles;
  // Serves two models, the HDR profiles and the HDR toggle. The connection model has a separate
  // double of the same type, so disconnecting a display does not touch the HDR state.
  testing::FakeConnectionService hdr;
  ColorProfileModel profileModel{profiles, clock};
  HDRProfileModel hdrModel{hdr, profileModel, defaults};

  testing::FakeDDCService ddc;
  DDCControlsModel controls{ddc, nullptr};
  MonitorControlsModel monitorModel{ddc, [](DisplayID id) { return "monitor" + std::to_string(id); }, defaults};

  testing::FakeXDRBoostService xdr;
  testing::FakeDisplayRepository repository;
  XDRBoostModel xdrModel{xdr, repository, defaults};

  testing::FakeRotationService rotation;
  RotationModel rotationModel{rotation, clock};
  HDRModel forcedHDR{hdr, defaults};
  testing::FakeSignalFormatService signal;
  SignalFormatModel signalModel{signal, clock};
  testing::FakeConnectionService connectionService;
  ConnectionModel connection{connectionService, defaults, clock};
  static DisplayPlacement placementOf(DisplayID id) {
    DisplayPlacement placement;
    placement.id = id;
    return placement;
  }

  TransitionBox* box = nullptr;
  bool shownBox = false;
};

// Each view goes through both starting states, because it could come up as a window in its
// constructor as well as on a later change. The state goes there and back, so it is at `offered`
// again when the view is placed.
TEST_F(ViewWindows, AViewWithoutAParentNeverBecomesAWindow) {
  for (auto& c : cases()) {
    for (const bool offered : {true, false}) {
      SCOPED_TRACE(std::string(c.view) + (offered ? ", offered" : ", not offered"));
      c.offer(offered);
      // Watching starts after the first offer() and before the view is made, so the count covers
      // the constructor too.
      WindowWatch windows;
      auto view = c.make();
      EXPECT_EQ(windows.shown, 0);
      c.offer(!offered);
      EXPECT_EQ(windows.shown, 0);
      c.offer(offered);
      EXPECT_EQ(windows.shown, 0);
      // Even with something to offer, a view without a parent must stay invisible, since showing
      // it would make it a window.
      EXPECT_FALSE(view->isVisible());

      // Placed in a shown parent, it shows exactly while offered.
      QWidget host;
      // Qt then treats the host as shown, with visible children and Show events, but puts nothing
      // on the screen.
      host.setAttribute(Qt::WA_DontShowOnScreen);
      auto* column = new QVBoxLayout(&host);
      host.show();
      // Ownership passes to the host, which becomes the parent through addWidget() and deletes the
      // view at the end of this round.
      QWidget* placed = view.release();
      column->addWidget(placed);
      // Qt shows a widget added to the layout of a visible parent through a queued call. Without
      // delivering it here, an offered view would still read as hidden.
      QCoreApplication::sendPostedEvents();
      QWidget* part = c.part(*placed);
      ASSERT_NE(part, nullptr);
      // Checked in three states, so a view that showed only once, or never hid again, would be
      // caught.
      EXPECT_EQ(part->isVisible(), offered);
      c.offer(!offered);
      EXPECT_EQ(part->isVisible(), !offered);
      c.offer(offered);
      EXPECT_EQ(part->isVisible(), offered);
      EXPECT_EQ(windows.shown, 1);  // the host alone
      // The host deletes the box at the end of this round. A pointer left standing would make the
      // next offer() of this case call setShown() on a deleted widget.
      box = nullptr;
    }
  }
}

}  // namespace
}  // namespace tarnivox
