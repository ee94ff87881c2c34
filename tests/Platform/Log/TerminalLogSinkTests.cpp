/*
 * Checks which log levels reach the terminal and which Qt messages get past the message filter.
 * The sink test first maps environment text to a minimum level, then writes one record per level
 * into a memory stream and searches the resulting text. The filter test puts a recording handler
 * beneath the filter, logs through Qt's own calls and compares what arrives.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QtGlobal>

#include "Platform/Log/QtMessageFilter.hpp"
#include "Platform/Log/TerminalLogSink.hpp"

namespace tarnivox {
namespace {

// The terminal shows what a user can act on: errors, unless the environment asks for more.
TEST(TerminalLogSink, ShowsErrorsUnlessTheEnvironmentNamesAnotherLevel) {
  // Names match exactly, case included: "NOTICE" and the unknown "verbose" fall back to error, as
  // an absent or empty value does.
  const std::vector<std::pair<const char*, LogLevel>> cases = {
      {nullptr, LogLevel::error},   {"", LogLevel::error},         {"debug", LogLevel::debug},
      {"info", LogLevel::info},     {"notice", LogLevel::notice},  {"error", LogLevel::error},
      {"fault", LogLevel::fault},   {"NOTICE", LogLevel::error},   {"verbose", LogLevel::error},
  };
  for (const auto& [value, level] : cases)
    EXPECT_EQ(TerminalLogSink::minimumNamed(value), level) << (value ? value : "(absent)");

  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* stream = open_memstream(&buffer, &size);
  ASSERT_TRUE(stream);
  TerminalLogSink sink(TerminalLogSink::defaultMinimum, stream);
  for (const auto level : {LogLevel::debug, LogLevel::info, LogLevel::notice, LogLevel::error, LogLevel::fault})
    sink.write(LogRecord{1, {}, "DDC", level, std::string(logLevelName(level)) + " line"});
  // open_memstream brings buffer and size up to date on flush or close, so the stream is closed
  // before they are read. The buffer belongs to the caller: it is copied into text, then freed.
  std::fclose(stream);
  const std::string text(buffer, size);
  std::free(buffer);
  EXPECT_EQ(text.find("debug line"), std::string::npos) << text;
  EXPECT_EQ(text.find("notice line"), std::string::npos) << text;
  EXPECT_NE(text.find(" error [DDC] error line\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" fault [DDC] fault line\n"), std::string::npos) << text;
}

// A Qt message handler is a plain function and can capture nothing, so the test lends it a list
// through this pointer. While it is null, receive() drops what it gets.
std::vector<std::pair<QtMsgType, QString>>* received = nullptr;
void receive(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (received) received->emplace_back(type, message);
}

// A platform plug-in without a window manager warns about every window operation it lacks; the
// filter drops those and hands every other message on.
TEST(QtMessageFilter, DropsThePluginsUnsupportedOperationNoticesOnly) {
  std::vector<std::pair<QtMsgType, QString>> messages;
  received = &messages;
  const auto before = qInstallMessageHandler(receive);
  // The filter hands messages on to the handler it finds in place, so receive() has to be
  // installed first.
  QtMessageFilter::install();
  qWarning("This plugin does not support propagateSizeHints()");
  qWarning("This plugin does not support raise()");
  qWarning("QPainter::begin: Paint device returned engine == 0, type: 1");
  qCritical("This plugin does not support raise()");  // not the plug-in's warning
  // Puts back the handler from before receive(), which takes the filter out as well, while the
  // list still exists.
  qInstallMessageHandler(before);
  received = nullptr;
  EXPECT_EQ(messages, (std::vector<std::pair<QtMsgType, QString>>{
                          {QtWarningMsg, "QPainter::begin: Paint device returned engine == 0, type: 1"},
                          {QtCriticalMsg, "This plugin does not support raise()"}}));
  EXPECT_TRUE(QtMessageFilter::isUnsupportedWindowOperation("This plugin does not support lower()"));
  EXPECT_FALSE(QtMessageFilter::isUnsupportedWindowOperation("Display 3 doesn't answer DDC/CI: no reply from the monitor"));
}

}  // namespace
}  // namespace tarnivox
