#pragma once
// The monitor functions that DDC/CI offers besides brightness, volume and contrast: input
// source (with the user's names for the inputs), colour preset, red, green and blue gains,
// sharpness, factory colour reset and power off. Per display that answers DDC/CI it keeps a
// State of what the monitor has; the monitor views show exactly what a State holds.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "Entities/Common/Logger.hpp"
#include "Entities/DDC/DDCCapabilities.hpp"
#include "Entities/DDC/VCPCode.hpp"
#include "Entities/Services/Display/DDCService.hpp"
#include "Features/AdjustDDC/DDCLevel.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"

namespace tarnivox {

class MonitorControlsModel : public QObject {
  Q_OBJECT

 public:
  struct State {
    std::vector<std::uint8_t> inputs;   // input sources (VCP 0x60) the capabilities list, in their order
    std::optional<std::uint8_t> input;  // the current input, when read
    std::vector<std::uint8_t> presets;  // colour presets (VCP 0x14) the capabilities list
    std::optional<std::uint8_t> preset;
    std::map<VCPCode, float> gains;     // 0…1 of each gain that answered
    std::optional<float> sharpness;     // 0…1
    std::optional<std::uint8_t> powerOff;  // the VCP 0xD6 value that turns the monitor off (4 or 5)
    bool canResetColor = false;         // the capabilities list VCP 0x08

    bool isEmpty() const;
    // Whether the picture group has something to show.
    bool hasPicture() const;
    friend bool operator==(const State&, const State&) = default;
  };
  using StateMap = std::map<DisplayID, State>;
  // Hardware key → (decimal input value → name).
  using InputNames = std::map<std::string, std::map<std::string, std::string>>;

  static constexpr std::array<VCPCode, 3> gainCodes = {VCPCode::redGain, VCPCode::greenGain, VCPCode::blueGain};

  static constexpr const char* inputNamesKey = "monitorInputNames";
  static constexpr const char* confirmInputSwitchKey = "monitorConfirmInputSwitch";
  static constexpr const char* confirmPowerOffKey = "monitorConfirmPowerOff";

  MonitorControlsModel(DDCService& service, std::function<std::string(DisplayID)> hardwareKey,
                       SettingsStore& defaults, QObject* parent = nullptr);

  const StateMap& states() const { return states_; }
  // The displays the refresh in progress has not read yet.
  const std::set<DisplayID>& loading() const { return loading_; }
  // The displays whose most recent write failed. A mark stays until the next write to the
  // display starts (or a refresh completes), whatever asks for nothing to be written meanwhile.
  std::set<DisplayID> failed() const;
  // What went wrong with the display's failed write, as the log words it ("bus busy"); empty
  // when the display is not in `failed`.
  std::string failure(DisplayID display) const;
  // Whether the display's controls are still to be read: until a refresh has listed the
  // monitors (from creation, and again from expectRefresh()), and while the refresh in progress
  // has not read the display yet.
  bool isReading(DisplayID display) const { return !listed_ || loading_.contains(display); }
  // A refresh is on its way (the displays changed): every display counts as being read until it
  // has listed the monitors.
  void expectRefresh() {
    ++expected_;
    listed_ = false;
  }
  bool confirmsInputSwitch() const { return confirmsInputSwitch_; }
  void setConfirmsInputSwitch(bool confirms);
  bool confirmsPowerOff() const { return confirmsPowerOff_; }
  void setConfirmsPowerOff(bool confirms);

  // Called with the display after a colour reset and its re-read.
  std::function<void(DisplayID)> onReset;

  QCoro::Task<void> refresh();
  // After these two return, `failed` holds the display exactly when the write they made failed;
  // one that makes no write (the input already chosen, a monitor that cannot) leaves it as it was.
  QCoro::Task<void> selectInput(std::uint8_t value, DisplayID display);
  QCoro::Task<void> selectPreset(std::uint8_t value, DisplayID display);
  // Store the level at once and write it in the background.
  void setGain(VCPCode code, float level, DisplayID display);
  void setSharpness(float level, DisplayID display);
  QCoro::Task<void> resetColor(DisplayID display);
  QCoro::Task<void> turnOff(DisplayID display);

  std::optional<std::string> customName(std::uint8_t input, DisplayID display) const;
  // The custom name, else the standard one.
  std::string name(std::uint8_t input, DisplayID display) const;
  // Sets the trimmed name; a name of only white space removes it.
  void rename(std::uint8_t input, DisplayID display, const std::string& name);

 signals:
  void statesChanged();
  void loadingChanged();
  void failedChanged();
  void confirmsInputSwitchChanged();
  void confirmsPowerOffChanged();
  void namesChanged();

 private:
  using Key = DDCLevel::Key;
  // The gains and then sharpness, in the order they are read.
  static constexpr std::array<VCPCode, 4> pictureCodes = {VCPCode::redGain, VCPCode::greenGain, VCPCode::blueGain,
                                                          VCPCode::sharpness};

  QCoro::Task<State> read(DisplayID display);
  QCoro::Task<void> reread(DisplayID display);
  QCoro::Task<std::optional<DDCCapabilities>> capabilities(DisplayID display);
  QCoro::Task<bool> write(VCPCode code, std::uint16_t value, DisplayID display);
  QCoro::Task<std::optional<VCPValue>> tryRead(VCPCode code, DisplayID display);
  QCoro::Task<void> select(VCPCode code, std::uint8_t value, DisplayID display);
  QCoro::Task<void> readPicture(VCPCode code, DisplayID display, State& state);
  void setLevel(VCPCode code, float level, DisplayID display);
  std::uint16_t raw(float level, VCPCode code, DisplayID display) const;

  void setStates(StateMap states);
  void setState(DisplayID display, std::optional<State> state);
  void setLoading(std::set<DisplayID> loading);
  // Marks the display failed with what went wrong, or clears its mark when that is nothing.
  void setFailed(DisplayID display, std::optional<std::string> failure);
  void loadNames();

  StateMap states_;
  std::set<DisplayID> loading_;
  std::map<DisplayID, std::string> failures_;  // the displays whose latest write failed, and what went wrong
  bool listed_ = false;
  int expected_ = 0;  // counts expectRefresh()
  bool confirmsInputSwitch_ = true;
  bool confirmsPowerOff_ = true;
  InputNames names_;
  DDCService& service_;
  std::function<std::string(DisplayID)> hardwareKey_;
  SettingsStore& defaults_;
  std::map<std::string, std::optional<DDCCapabilities>> capabilities_;
  DDCLevel::Maxima maxima_;
  int generation_ = 0;
  Logger logger_{"DDC"};
};

}  // namespace tarnivox
