#pragma once
// The DDC/CI transport over the kernel's I2C devices of a sysfs-shaped folder: a built-in panel
// (card0-eDP-1), a Dell monitor on card0-DP-1 (/dev/i2c-5, display 2) and an HP monitor on
// card0-HDMI-A-1 (/dev/i2c-6, display 5), with real EDIDs; the devices hand every transfer to
// the monitors of the DDC test desk. Virtual clock, transfers run in place.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Entities/Display/EDIDFixture.hpp"
#include "Linux/DDC/DeskI2CDevices.hpp"
#include "Linux/DDC/I2CDevBus.hpp"
#include "Platform/DDC/DDCTestDesk.hpp"
#include "Platform/DDC/IOAVServiceDDC.hpp"
#include "Support/DRMSysfsTree.hpp"
#include "Support/TempDir.hpp"

namespace tarnivox::testing {

class LinuxDDCFixture : public ::testing::Test {
 protected:
  explicit LinuxDDCFixture(const std::string& extraDisplays = "")
      : desk(DeskFile::parse(ddcDeskText(extraDisplays), "/tmp")) {
    tree.add({"card0-eDP-1", "connected", "enabled", panel, "2560x1600\n", 3, DRMSysfsTree::Adapter::childFolder});
    tree.add({"card0-DP-1", "connected", "enabled", dell, "2560x1440\n", 5, DRMSysfsTree::Adapter::ddcLink});
    tree.add({"card0-HDMI-A-1", "connected", "enabled", hp, "1920x1080\n", 6, DRMSysfsTree::Adapter::childFolder});
    tree.add({"card0-DP-2", "disconnected", "disabled", {}, "", 7, DRMSysfsTree::Adapter::ddcLink});
    devices->attach(device(3), 1);
    devices->attach(device(5), 2);
    devices->attach(device(6), 5);
    displays = {{5, hp, "HDMI-A-1"}, {2, dell, "DP-1"}};
  }

  std::filesystem::path device(int adapter) const { return deviceRoot / ("i2c-" + std::to_string(adapter)); }

  // The displays found, after which the wire is cleared.
  std::set<DisplayID> discover() {
    Outcome<std::set<DisplayID>> found;
    auto task = capture(ddc.controllableDisplays(), found, clock);
    clock.advance(std::chrono::seconds(1));
    EXPECT_TRUE(found.done);
    discoveryWire = devices->wire();
    devices->clearWire();
    return found.value.value_or(std::set<DisplayID>{});
  }

  Outcome<VCPValue> readNow(VCPCode code, DisplayID display) {
    Outcome<VCPValue> read;
    auto task = capture(ddc.read(code, display), read, clock);
    clock.advance(std::chrono::seconds(1));
    EXPECT_TRUE(read.done);
    return read;
  }

  // The devices that carried the transfers on the wire (since the last discovery, or during it).
  std::set<std::string> devicesUsed(bool inDiscovery = false) const {
    std::set<std::string> used;
    for (const auto& transfer : inDiscovery ? discoveryWire : devices->wire()) used.insert(transfer.device);
    return used;
  }

  const Bytes panel = edidFixture("Digital_BOE_BOE0834_EBAE3DD6A1AA").bytes;
  const Bytes dell = edidFixture("Digital_Dell_DELA057_DCCAB94A5DEE").bytes;
  const Bytes hp = edidFixture("Digital_HP_HPN3485_9016C35828FB").bytes;
  const Bytes samsung = edidFixture("Digital_Samsung_SEC3245_D763E02647DD").bytes;

  VirtualClock clock;
  InPlaceTransferExecutor executor;
  DeskState desk;
  TempDir folder;
  DRMSysfsTree tree{std::filesystem::path(folder.path().toStdString()) / "sys"};
  std::filesystem::path deviceRoot = std::filesystem::path(folder.path().toStdString()) / "dev";
  std::shared_ptr<DeskI2CDevices> devices = std::make_shared<DeskI2CDevices>(desk, clock);
  std::vector<I2CDevBus::ExternalDisplay> displays;
  std::vector<DeskI2CDevices::WireTransfer> discoveryWire;  // what the last discovery put on the wire
  std::shared_ptr<I2CDevBus> bus =
      std::make_shared<I2CDevBus>(tree.root(), deviceRoot, devices, [this] { return displays; });
  IOAVServiceDDC ddc{bus, clock, executor};
};

}  // namespace tarnivox::testing
