#pragma once
// Extra brightness with the login session's sleep and lock: the boost service it is given (the
// overlay behind the boost router), whose conditions also count the machine as asleep between
// logind's PrepareForSleep(true) and (false), and as locked while the own session is locked or
// another session has the seat (not active). Its change events are the given service's and one
// more at every change of the session. Everything else passes through. Main thread only.

#include <QMetaObject>

#include <coroutine>
#include <memory>
#include <vector>

#include "Entities/Services/XDR/XDRBoostService.hpp"
#include "Linux/Session/LogindSession.hpp"

namespace tarnivox {

class SessionBoostConditions : public XDRBoostService {
 public:
  SessionBoostConditions(XDRBoostService& inner, LogindSession& session);
  ~SessionBoostConditions() override;
  SessionBoostConditions(const SessionBoostConditions&) = delete;
  SessionBoostConditions& operator=(const SessionBoostConditions&) = delete;

  std::map<DisplayID, EDRHeadroom> headrooms() const override;
  XDRConditions conditions() const override;
  EventStream<std::monostate> changes() override;
  void setBoost(double factor, DisplayID display) override;
  void setPrefersLift(bool prefersLift) override;

  // Streams still fed (tests).
  std::size_t feeds() const { return feeds_.size(); }

 private:
  struct Feed;
  void dropEnded();

  XDRBoostService& inner_;
  LogindSession& session_;
  std::vector<std::unique_ptr<Feed>> feeds_;
};

}  // namespace tarnivox
