// The verbs over the connection, HDR and rotation models: what each finds, calls and answers,
// and the lines "list" adds for displays turned off in software.
#include <gtest/gtest.h>

#include "Entities/Settings/Experimental.hpp"
#include "ExecutorDesk.hpp"
#include "Features/ConnectDisplay/ConnectionModel.hpp"
#include "Features/ForceHDR/HDRModel.hpp"
#include "Features/RotateDisplay/RotationModel.hpp"
#include "Support/Doubles/FakeDisplayServices.hpp"

namespace tarnivox {
namespace {

using testing::Reply;

// The executor's desk with the three models present: display 2 («Стол») rotates and has HDR.
class SafetyNetDesk : public testing::ExecutorDesk {
 public:
  // The base class has already built an executor without these three models, so it is replaced by
  // one that has them. The new executor has its own readiness gate, which must be opened again,
  // and does not inherit the onFailure handler, so failures stays empty on this desk.
  SafetyNetDesk() {
    defaults.setValue(Experimental::defaultsKey, PropertyValue(true));
    connectionService.hdrCapable = {2};
    rotationService.rotatable = {2};
    executor = std::make_unique<AppCommandExecutor>(
        AppCommandExecutor::Models{displayList, repository, brightness, *presets, monitors, &blackout, &xdr, nullptr,
                                   &modes, &systemColor, &connection, &hdr, &rotation, &router},
        defaults, windows, clock);
    executor->ready().open();
    // Comes last, once the fakes know which displays have HDR or rotate, so that the models are
    // told of the displays with those answers in place.
    changed({1, 2, 3});
  }
  // A display change with these displays online.
  void changed(const std::vector<DisplayID>& ids) {
    // Tells the three models alone. The repository's list stays as it was, so after changed({1}) a
    // command can still find «Стол» while the connection model counts a single display.
    std::vector<DisplayPlacement> placements;
    for (const DisplayID id : ids) {
      DisplayPlacement placement;
      placement.id = id;
      placement.hardwareKey = repository.hardwareKey(id);
      placements.push_back(placement);
    }
    const auto key = [this](DisplayID id) { return repository.hardwareKey(id); };
    connection.displaysChanged(placements);
    hdr.displaysChanged(ids, key);
    rotation.displaysChanged(ids);
  }

  ::tarnivox::testing::FakeConnectionService connectionService;
  ::tarnivox::testing::FakeRotationService rotationService;
  ConnectionModel connection{connectionService, defaults, clock};
  HDRModel hdr{connectionService, defaults};
  RotationModel rotation{rotationService, clock};
};

// Each case gets a desk of its own, so one verb's effect cannot reach the next. The hook alters
// the desk after its construction and before the words are sent.
TEST(SafetyNetVerbs, EachVerbCallsItsModelAndAnswersWithItsFailure) {
  struct Case {
    std::string name;
    std::function<void(SafetyNetDesk&)> before;
    std::vector<std::string> words;
    Reply expected;
  };
  const auto nothing = [](SafetyNetDesk&) {};
  // Code 0 with an empty text is success, and code 1 carries the sentence for the user. A refusal
  // by the service, with -1 or 5, is answered with the model's fixed text and not with the number.
  // The last-display case works by telling the models that display 1 alone is online.
  const std::vector<Case> cases{
      {"disconnect", nothing, {"disconnect", "Стол"}, {0, ""}},
      {"disconnect of the last display", [](SafetyNetDesk& d) { d.changed({1}); }, {"disconnect", "Test"},
       {1, "«Test» нельзя отключить: это последний экран"}},
      {"disconnect without the facility", [](SafetyNetDesk& d) { d.connectionService.supported = false; },
       {"disconnect", "Стол"}, {1, "На этом компьютере так нельзя"}},
      {"disconnect refused", [](SafetyNetDesk& d) { d.connectionService.failWithCode = -1; }, {"disconnect", "Стол"},
       {1, ConnectionModel::disconnectFailedText}},
      {"reconnect of an online display", nothing, {"reconnect", "Test"}, {1, "Экран «Test» не подключён"}},
      {"hdr without HDR", nothing, {"hdr", "Test", "on"}, {1, "У экрана «Test» нет HDR"}},
      {"hdr", nothing, {"hdr", "Стол", "toggle"}, {0, ""}},
      {"hdr refused", [](SafetyNetDesk& d) { d.connectionService.failWithCode = 5; }, {"hdr", "Стол", "on"},
       {1, HDRModel::failedText}},
      {"rotate without rotation", nothing, {"rotate", "Test", "90"}, {1, "Экран «Test» не поворачивается"}},
      {"rotate", nothing, {"rotate", "Стол", "270"}, {0, ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SafetyNetDesk desk;
    c.before(desk);
    EXPECT_EQ(desk.send(c.words), c.expected);
  }
}

TEST(SafetyNetVerbs, ADisplayTurnedOffIsListedAndFoundByKeyOrNameToReconnect) {
  SafetyNetDesk desk;
  // «Test» stays online throughout, so neither of these two runs into the rule about the last
  // display.
  ASSERT_EQ(desk.send({"disconnect", "Стол"}), (Reply{0, ""}));
  ASSERT_EQ(desk.send({"disconnect", "Проектор"}), (Reply{0, ""}));
  const auto listing = desk.send({"list"}).text;
  // Each row is name, key, a dash and the state, separated by tabs. The leading line break ties
  // the match to the start of a row, and the two rows must follow each other directly.
  EXPECT_NE(listing.find("\nСтол\t4268-200-22\t—\tотключён\nПроектор\t9-9-3\t—\tотключён"), std::string::npos)
      << listing;
  ASSERT_EQ(desk.executor->disconnectedDisplays().size(), 2u);
  EXPECT_EQ(desk.executor->disconnectedDisplays()[0].key, "4268-200-22");

  // The first is found by its name in lower case, the second by its key. Afterwards both the
  // service and the model must have forgotten the two displays, or a later list would still show
  // them.
  EXPECT_EQ(desk.send({"reconnect", "проектор"}), (Reply{0, ""}));
  EXPECT_EQ(desk.send({"reconnect", "4268-200-22"}), (Reply{0, ""}));
  EXPECT_TRUE(desk.connectionService.disabled.empty());
  EXPECT_TRUE(desk.connection.disconnected().empty());
  // A rotation by command waits for nobody.
  EXPECT_EQ(desk.send({"rotate", "Стол", "90"}), (Reply{0, ""}));
  EXPECT_FALSE(desk.rotation.pending());
}

}  // namespace
}  // namespace tarnivox
