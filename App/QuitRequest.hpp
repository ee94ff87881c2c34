#pragma once
// The answer to a request to quit. Without quit work the run ends at once. With it, the run ends
// when the work has finished, or 3 s after the request, whichever comes first; at the time
// limit "Quit work still running after 3 s; quitting anyway" is logged. Requests after the
// first do nothing, and the run is ended once.

#include <functional>
#include <memory>
#include <optional>

#include <QCoroTask>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Time/Clock.hpp"

namespace tarnivox {

class QuitRequest {
 public:
  using Work = std::function<QCoro::Task<>()>;
  static constexpr Duration watchdog = std::chrono::seconds(3);

  // `quitWork` is asked at the request; `terminate` ends the run.
  QuitRequest(Clock& clock, std::function<std::optional<Work>()> quitWork, std::function<void()> terminate);
  ~QuitRequest();
  QuitRequest(const QuitRequest&) = delete;
  QuitRequest& operator=(const QuitRequest&) = delete;

  void request();
  bool isRequested() const { return requested_; }

 private:
  static QCoro::Task<> run(std::weak_ptr<bool> alive, QuitRequest* self, Work work);
  void end();

  Clock& clock_;
  std::function<std::optional<Work>()> quitWork_;
  std::function<void()> terminate_;
  Logger logger_{"App"};
  bool requested_ = false;
  bool ended_ = false;
  Timer watchdog_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tarnivox
