/*
 * Checks, without a sound server, how a sink's properties decide its transport and the display
 * name it offers, and whether that name leads to the right display. One shared table of sinks
 * drives both tests: the first compares the two functions with the row's expected values, the
 * second passes each sink through a fixed output into AudioOutputMatcher. Its expected displays
 * are matched to the table by position, so the two lists have to change together.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Linux/Audio/SinkDescription.hpp"
#include "Platform/Audio/AudioOutputMatcher.hpp"

namespace tarnivox {
namespace {

// Property sets as sound servers report them for real sinks (PulseAudio's ALSA cards, PipeWire's
// pulse server, USB and Bluetooth headsets).
struct SinkCase {
  // Shown by SCOPED_TRACE, so a failure tells which row it came from.
  const char* name;
  // Filled in order: the sink's properties, its description, then the name, description and
  // properties of its port.
  SinkDescription sink;
  SinkTransport transport;
  // Set in the rows whose transport is HDMI or DisplayPort, and empty in the others.
  std::optional<std::string> displayName;
};

const std::vector<SinkCase>& sinkCases() {
  // The HDMI rows fix the order in which a name is sought. The port's product name comes first:
  // "DELL U2415" wins over the controller named in the sink's own device.product.name. Next is a
  // port description that is a real name, such as "SAMSUNG". A generic "HDMI / DisplayPort" is
  // passed over for the sink's description. The bus outweighs a familiar name: the DELL U2415 on
  // USB stays USB and offers no display. "Dpx Analog" shows that starting with the letters DP does
  // not make a DisplayPort output.
  static const std::vector<SinkCase> cases{
      {"Intel HDMI on PulseAudio, with the monitor's name from its ELD",
       {{{"alsa.card_name", "HDA Intel PCH"}, {"alsa.name", "HDMI 0"}, {"alsa.id", "HDMI 0"},
         {"device.api", "alsa"}, {"device.bus", "pci"}, {"device.form_factor", "internal"},
         {"device.string", "hdmi:0"}, {"device.profile.name", "hdmi-stereo"},
         {"device.profile.description", "Digital Stereo (HDMI)"},
         {"device.description", "Built-in Audio Digital Stereo (HDMI)"},
         {"device.product.name", "Cannon Point-LP High Definition Audio Controller"}},
        "Built-in Audio Digital Stereo (HDMI)", "hdmi-output-0", "HDMI / DisplayPort",
        {{"device.icon_name", "video-display"}, {"device.product.name", "DELL U2415"}}},
       SinkTransport::hdmi, "DELL U2415"},
      {"NVIDIA HDMI on PipeWire, the second output, with the monitor's name",
       {{{"alsa.card_name", "HDA NVidia"}, {"alsa.name", "HDMI 1"}, {"api.alsa.path", "hdmi:1,1"},
         {"device.api", "alsa"}, {"device.bus", "pci"}, {"device.profile.name", "hdmi-stereo-extra1"},
         {"node.name", "alsa_output.pci-0000_01_00.1.hdmi-stereo-extra1"}},
        "GA104 High Definition Audio Controller Digital Stereo (HDMI 2)", "hdmi-output-1", "HDMI / DisplayPort 2",
        {{"device.product.name", "LG ULTRAGEAR"}}},
       SinkTransport::hdmi, "LG ULTRAGEAR"},
      {"DisplayPort on a SOF laptop whose PCM is named for DisplayPort",
       {{{"alsa.card_name", "sof-hda-dsp"}, {"alsa.name", "DP 1"}, {"alsa.id", "HDMI1 (*)"},
         {"device.api", "alsa"}, {"device.bus", "pci"}, {"device.profile.name", "HiFi: hw:sofhdadsp,3: sink"}},
        "Tiger Lake-LP Smart Sound Technology Audio Controller HDMI / DisplayPort 1 Output", "[Out] HDMI1",
        "HDMI / DisplayPort 1 Output", {{"device.product.name", "U2720Q"}}},
       SinkTransport::displayPort, "U2720Q"},
      {"HDMI whose port carries the monitor's name in its description",
       {{{"alsa.name", "HDMI 0"}, {"device.api", "alsa"}, {"device.bus", "pci"}, {"device.profile.name", "hdmi-stereo"}},
        "Built-in Audio Digital Stereo (HDMI)", "hdmi-output-0", "SAMSUNG", {}},
       SinkTransport::hdmi, "SAMSUNG"},
      {"HDMI without ELD: the sink's description is all there is",
       {{{"alsa.name", "HDMI 0"}, {"device.api", "alsa"}, {"device.bus", "pci"}, {"device.profile.name", "hdmi-stereo"}},
        "Built-in Audio Digital Stereo (HDMI)", "hdmi-output-0", "HDMI / DisplayPort", {}},
       SinkTransport::hdmi, "Built-in Audio Digital Stereo (HDMI)"},
      {"USB headset",
       {{{"alsa.card_name", "Logitech USB Headset"}, {"device.api", "alsa"}, {"device.bus", "usb"},
         {"device.form_factor", "headset"}, {"device.profile.name", "analog-stereo"},
         {"device.product.name", "Logitech USB Headset"}},
        "Logitech USB Headset Analog Stereo", "analog-output", "Analog Output", {}},
       SinkTransport::usb, std::nullopt},
      {"USB monitor speakers are USB, not the display link",
       {{{"device.api", "alsa"}, {"device.bus", "usb"}, {"device.profile.name", "iec958-stereo"},
         {"device.product.name", "DELL U2415"}},
        "DELL U2415 Digital Stereo", "iec958-stereo-output", "Digital Output (S/PDIF)", {}},
       SinkTransport::usb, std::nullopt},
      {"Built-in speakers",
       {{{"alsa.card_name", "HDA Intel PCH"}, {"alsa.name", "ALC257 Analog"}, {"device.api", "alsa"},
         {"device.bus", "pci"}, {"device.form_factor", "internal"}, {"device.profile.name", "analog-stereo"}},
        "Built-in Audio Analog Stereo", "analog-output-speaker", "Speakers", {}},
       SinkTransport::builtIn, std::nullopt},
      {"Bluetooth headphones",
       {{{"device.api", "bluez5"}, {"device.bus", "bluetooth"}, {"device.form_factor", "headphone"},
         {"api.bluez5.profile", "a2dp-sink"}},
        "WH-1000XM4", "headphone-output", "Headphone", {}},
       SinkTransport::bluetooth, std::nullopt},
      {"A null sink",
       {{{"device.class", "abstract"}, {"device.description", "Dummy Output"}}, "Dummy Output", "", "", {}},
       SinkTransport::other, std::nullopt},
      {"Nothing known", {}, SinkTransport::other, std::nullopt},
      {"A display-sounding name alone makes no HDMI output",
       {{{"device.api", "alsa"}, {"alsa.name", "Dpx Analog"}, {"device.bus", "pci"}}, "Dpx", "analog-output", "Dpx",
        {}},
       SinkTransport::builtIn, std::nullopt},
  };
  // Built once, on the first call, and returned by reference, so both tests see the same rows in
  // the same order.
  return cases;
}

TEST(SinkDescriptionTest, TheTransportAndTheNameToMatchComeFromTheSinksProperties) {
  for (const auto& row : sinkCases()) {
    SCOPED_TRACE(row.name);
    // Calls the free functions directly, so a wrong result here points at the property rules and
    // not at the matcher.
    EXPECT_EQ(sinkTransport(row.sink), row.transport);
    EXPECT_EQ(displayOutputName(row.sink), row.displayName);
  }
}

// A default output that answers what a sink property set says.
class FixedOutput : public DefaultAudioOutput {
 public:
  explicit FixedOutput(SinkDescription sink) : sink_(std::move(sink)) {}
  // The qualified name is needed: inside the class, the member of the same name hides the free
  // function that takes a sink.
  std::optional<std::string> displayOutputName() const override { return tarnivox::displayOutputName(sink_); }

 private:
  SinkDescription sink_;
};

// Id and name are what vary; the remaining arguments are the same for each display in the test.
Display display(DisplayID id, std::string name) {
  return Display(id, std::move(name), false, std::nullopt, false, std::nullopt, false, false);
}

TEST(SinkDescriptionTest, TheMatcherFindsTheDisplayByTheMonitorsName) {
  const std::vector<Display> displays{display(1, "Built-in Retina Display"), display(2, "DELL U2415"),
                                      display(3, "LG ULTRAGEAR"), display(4, "DELL U2720Q")};
  // One entry for each table row, in table order. "U2720Q" finds display 4 although that one is
  // called "DELL U2720Q". "SAMSUNG" is a proper name but no such display is connected. In the
  // fifth row "Built-in Audio Digital Stereo (HDMI)" must not be taken for "Built-in Retina
  // Display". From the sixth row on there is no name to match.
  const std::vector<std::optional<DisplayID>> expected{2, 3, 4, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                       std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                       std::nullopt};
  // Stops the test when a row was added without its expected display; otherwise the loop could
  // read past the table or leave the new row unchecked.
  ASSERT_EQ(expected.size(), sinkCases().size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(sinkCases()[i].name);
    // A new matcher for each row, so nothing carries over from the sink before.
    AudioOutputMatcher matcher(std::make_shared<FixedOutput>(sinkCases()[i].sink));
    EXPECT_EQ(matcher.outputDisplay(displays), expected[i]);
  }
}

}  // namespace
}  // namespace tarnivox
