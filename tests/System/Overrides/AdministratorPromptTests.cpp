/*
 * Runs privileged steps through the administrator prompt and checks what reaches the tools and
 * what comes back. The steps start real programs on files in a temporary folder, and the desk
 * decides whether the prompt is approved. The outcome carries the exit status, the error text and
 * whether a tool could be launched.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <future>

#include "Support/TempDir.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/Overrides/AdministratorPrompt.hpp"

namespace tarnivox {
namespace {

// Turns the callback into a plain return value by blocking on a promise. The callback captures
// that local promise by reference, which holds because the function does not return before the
// value is set.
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
  // The flag on the second step lets it fail without failing the run: ls finds no folder, yet the
  // outcome is 0. Without the flag the same command stops the run, as the next call shows.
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
  // The prompt is journalled even when refused, and no step follows it.
  EXPECT_EQ(desk.journal(), std::vector<std::string>{"administrator prompt: Allow?"});
}

TEST(AdministratorPrompt, AStepReadsItsBytesOnStandardInput) {
  testing::TempDir folder;
  DeskState desk(Desk{});
  AdministratorPrompt prompt(desk);
  const std::string file = folder.path("copy").toStdString();
  // More than a pipe holds, with every byte value.
  std::vector<std::uint8_t> bytes(300000);
  // Since 7 is odd, i * 7 modulo 256 passes through all 256 values before it repeats.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  // The shell is there just to redirect cat into a file. The argument after the script becomes $0,
  // so the file name arrives as $1.
  const auto outcome = run(prompt, {{{"/bin/sh", "-c", "/bin/cat > \"$1\"", "sh", file}, false, bytes}});
  EXPECT_EQ(outcome.exitStatus, 0);
  QFile copy(QString::fromStdString(file));
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  const QByteArray read = copy.readAll();
  EXPECT_EQ(std::vector<std::uint8_t>(read.begin(), read.end()), bytes);
  // The suffix compared is exactly 15 characters long; another byte count may need another length.
  EXPECT_EQ(desk.journal().back().substr(desk.journal().back().size() - 15), " < 300000 bytes");
  // Without bytes the step reads the null device.
  const auto empty = run(prompt, {{{"/bin/sh", "-c", "/bin/cat > \"$1\"", "sh", file}}});
  EXPECT_EQ(empty.exitStatus, 0);
  EXPECT_EQ(QFileInfo(QString::fromStdString(file)).size(), 0);
}

}  // namespace
}  // namespace tarnivox
