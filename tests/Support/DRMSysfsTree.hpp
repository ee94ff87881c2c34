/*
 * Builds a small imitation of sysfs on disk, which a test can alter while a reader looks at it.
 * The constructor lays down the fixed folders, add() creates a connector's files first and its
 * class/drm link last, and setStatus() and remove() then act on it by the same name. All paths
 * derive from root_, and the folders stay on disk when the object goes.
 */
#pragma once
// A folder laid out as the kernel lays out sysfs for its DRM connectors: every connector a
// folder under devices/…/drm/card<N>/ linked from class/drm/, with `status`, `enabled`, `edid`,
// `modes`, and its I2C adapter (a `ddc` link to the adapter's folder, an `i2c-<n>` folder inside
// it, or one under its DisplayPort AUX channel).

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tarnivox::testing {

class DRMSysfsTree {
 public:
  enum class Adapter { ddcLink, childFolder, displayPortAux, none };

  struct Connector {
    std::string name;  // "card0-DP-1"
    std::string status = "connected";
    std::string enabled = "enabled";
    std::vector<std::uint8_t> edid;
    std::string modes = "1920x1080\n1280x720\n";
    // A negative number means no adapter is created, whatever `how` says.
    int adapter = -1;  // i2c-<adapter>
    Adapter how = Adapter::ddcLink;
  };

  explicit DRMSysfsTree(std::filesystem::path root) : root_(std::move(root)) {
    std::filesystem::create_directories(root_ / "class" / "drm");
    std::filesystem::create_directories(gpu());
  }

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path gpu() const { return root_ / "devices" / "pci0000:00" / "0000:00:02.0"; }
  std::filesystem::path folder(const std::string& name) const {
    // The card is the part before the first hyphen: "card0-DP-1" gives drm/card0/card0-DP-1.
    return gpu() / "drm" / name.substr(0, name.find('-')) / name;
  }

  // A name can be added again only after remove(), because creating a link that already exists
  // throws.
  void add(const Connector& connector) {
    const auto own = folder(connector.name);
    std::filesystem::create_directories(own);
    write(own / "status", connector.status + "\n");
    write(own / "enabled", connector.enabled + "\n");
    write(own / "edid", std::string(connector.edid.begin(), connector.edid.end()));
    write(own / "modes", connector.modes);
    if (connector.adapter >= 0) {
      const auto adapter = "i2c-" + std::to_string(connector.adapter);
      switch (connector.how) {
        case Adapter::ddcLink:
          std::filesystem::create_directories(gpu() / adapter);
          // A relative link is resolved from the folder that holds it: three levels up from
          // drm/card0/card0-DP-1 is gpu().
          std::filesystem::create_directory_symlink(std::filesystem::path("../../..") / adapter, own / "ddc");
          break;
        case Adapter::childFolder: std::filesystem::create_directories(own / adapter); break;
        case Adapter::displayPortAux: std::filesystem::create_directories(own / "drm_dp_aux0" / adapter); break;
        case Adapter::none: break;
      }
    }
    std::filesystem::create_directory_symlink(std::filesystem::relative(own, root_ / "class" / "drm"),
                                              root_ / "class" / "drm" / connector.name);
  }

  void setStatus(const std::string& name, const std::string& status) { write(folder(name) / "status", status + "\n"); }

  // The link goes first, so class/drm never lists a connector whose folder is gone. A `ddc` link
  // is deleted without being followed, so the adapter's folder under gpu() stays.
  void remove(const std::string& name) {
    std::filesystem::remove(root_ / "class" / "drm" / name);
    std::filesystem::remove_all(folder(name));
  }

  static void write(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    // A failed ASSERT returns from write() alone; the caller carries on with its next step.
    ASSERT_TRUE(out.good()) << file;
  }

 private:
  std::filesystem::path root_;
};

}  // namespace tarnivox::testing
