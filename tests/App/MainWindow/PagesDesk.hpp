#pragma once
// The composed application on a desk (the built-in one unless told) with its main window, for the pages' tests: a
// page is opened through the router as a click in the sidebar would, and reads the real models.

#include <memory>
#include <string>
#include <vector>

#include <QClipboard>
#include <QGuiApplication>

#include "App/Composition/CompositionDesk.hpp"
#include "App/Intents/AppCommandExecutor.hpp"
#include "Entities/Common/Logger.hpp"
#include "Features/MainWindow/MainWindowRouter.hpp"
#include "Screens/MainWindow/MainWindowScreen.hpp"

namespace tarnivox::testing {

class PagesDesk : public CompositionDesk {
 protected:
  explicit PagesDesk(const std::string& deskText = std::string(DeskFile::builtInText())) : CompositionDesk(deskText) {}
  void TearDown() override {
    screen.reset();
    finishExchanges();
  }

  // Builds the application and its main window once the displays are read.
  void start() {
    build();
    ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
    screen.reset(static_cast<MainWindowScreen*>(app->mainWindow()));
    screen->resize(MainWindowScreen::defaultSize);
  }

  template <class Page>
  Page* open(MainSection section) {
    app->router().setSection(section);
    return qobject_cast<Page*>(screen->page());
  }

  template <class Model>
  Model& model() {
    auto* found = screen->environment().find<Model>();
    EXPECT_NE(found, nullptr);
    return *found;
  }

  ControlProtocol::Reply run(std::vector<std::string> words) {
    std::optional<ControlProtocol::Reply> reply;
    auto task = keep(app->commands().handle(std::move(words)), &reply);
    EXPECT_TRUE(settle([&] { return reply.has_value(); }));
    return reply.value_or(ControlProtocol::Reply{-1, "no reply"});
  }

  static QString clipboard() { return QGuiApplication::clipboard()->text(); }

  // The application's log as the running application keeps it, for the console.
  ScopedLogSink logSink{log};
  std::unique_ptr<MainWindowScreen> screen;

 private:
  static QCoro::Task<> keep(QCoro::Task<ControlProtocol::Reply> task, std::optional<ControlProtocol::Reply>* reply) {
    *reply = co_await std::move(task);
  }
};

}  // namespace tarnivox::testing
