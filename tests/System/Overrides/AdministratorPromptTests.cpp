#include <gtest/gtest.h>

#include <QFile>

#include <future>

#include "Support/TempDir.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/Overrides/AdministratorPrompt.hpp"

namespace tarnivox {
namespace {

PrivilegedOutcome run(AdministratorPrompt& prompt, std::vector<PrivilegedStep> steps) {
  std::promise<PrivilegedOutcome> result;
  prompt.run("Allow?", std::move(steps), [&](PrivilegedOutcome outcome) { result.set_value(std::move(outcome)); });
  return result.get_future().get();
}

TEST(AdministratorPrompt, ApprovedStepsRunInOrderWithoutAShellUntilOneFails) {
  testing::TempDir folder;
  DeskState desk(Desk{});
  AdministratorPrompt prompt(desk);
  const std::string file = folder.path("a b;$(x)").toStdString();
  auto outcome = run(prompt, {{{"/bin/touch", file}}, {{"/bin/ls", "/nonexistent-folder"}, true}});
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(file)));  // the name reached the tool as it was

  outcome = run(prompt, {{{"/bin/ls", "/nonexistent-folder"}}, {{"/bin/rm", file}}});
  EXPECT_NE(outcome.exitStatus, 0);
  EXPECT_FALSE(outcome.standardError.empty());
  EXPECT_TRUE(QFile::exists(QString::fromStdString(file)));  // the step after the failure did not run

  outcome = run(prompt, {{{"/nonexistent/tool"}}});
  EXPECT_FALSE(outcome.launched);
}

TEST(AdministratorPrompt, RefusedPromptRunsNothingAndSaysCancelled) {
  testing::TempDir folder;
  DeskState desk(DeskFile::parse(R"({"administrator": "refuse"})", "/tmp"));
  AdministratorPrompt prompt(desk);
  const std::string file = folder.path("made").toStdString();
  const auto outcome = run(prompt, {{{"/bin/touch", file}}});
  EXPECT_EQ(outcome.exitStatus, AdministratorPrompt::cancelledStatus);
  EXPECT_NE(outcome.standardError.find("-128"), std::string::npos);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));
  EXPECT_EQ(desk.journal(), std::vector<std::string>{"administrator prompt: Allow?"});
}

}  // namespace
}  // namespace tarnivox
