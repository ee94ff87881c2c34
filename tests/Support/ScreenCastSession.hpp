#pragma once
// A headless Mutter (HeadlessMutter) with a PipeWire daemon and WirePlumber of its own
// (PrivatePipeWire) in its runtime folder and on its bus: what a suite's screen casts run over,
// made once for the suite. A suite skips where `missing()` names a program that is not
// installed, and fails with `failure()` where everything is installed but did not start.

#include <memory>
#include <string>

#include "Support/HeadlessMutter.hpp"
#include "Support/PrivatePipeWire.hpp"

namespace tarnivox::testing {

class ScreenCastSession {
 public:
  explicit ScreenCastSession(HeadlessMutterOptions options) : mutter_(std::move(options)) {
    if (mutter_.isRunning()) pipeWire_ = std::make_unique<PrivatePipeWire>(mutter_.runtimeDir(), mutter_.busAddress());
  }
  ~ScreenCastSession() { pipeWire_.reset(); }  // before the compositor whose folder and bus it uses
  ScreenCastSession(const ScreenCastSession&) = delete;
  ScreenCastSession& operator=(const ScreenCastSession&) = delete;

  std::string missing() const {
    if (!mutter_.installed()) return mutter_.whyNotRunning();
    if (pipeWire_ && !pipeWire_->installed()) return pipeWire_->whyNotRunning();
    return {};
  }
  std::string failure() const {
    if (!mutter_.isRunning()) return mutter_.whyNotRunning();
    if (!pipeWire_->isRunning()) return pipeWire_->whyNotRunning();
    return {};
  }

  const HeadlessMutter& mutter() const { return mutter_; }
  std::string pipeWireSocket() const { return pipeWire_->socketPath().toStdString(); }

 private:
  HeadlessMutter mutter_;
  std::unique_ptr<PrivatePipeWire> pipeWire_;
};

}  // namespace tarnivox::testing
