#pragma once
// On Linux: the simulated desk's override folders, still used there; no Linux file takes an EDID override.
// Display override files: read from the writable or the system folder; installed or removed in
// the writable folder by a privileged step after the administrator prompt.

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Display/DisplayOverrideFiles.hpp"
#include "System/Overrides/AdministratorPrompt.hpp"
#include "System/Overrides/OverrideFolders.hpp"

namespace tarnivox {

class LibraryDisplayOverrides : public DisplayOverrideFiles {
 public:
  // The sentence of the administrator prompt.
  static constexpr std::string_view promptText = "Tarnivox меняет настройки монитора в системе.";

  explicit LibraryDisplayOverrides(DeskState& desk) : folders_(desk), prompt_(desk) {}

  std::optional<Bytes> read(const std::string& relativePath, bool system) const override;
  QCoro::Task<void> write(std::optional<Bytes> data, std::string relativePath) override;

  // Installs standard input as "$2" through a temporary file in folder "$1", owned by "$3" and
  // readable by all, renamed over the target; a folder or symbolic link at the target is
  // refused, and the temporary file goes whenever a step fails.
  static constexpr std::string_view installScript =
      "set -e\n"
      "if [ -L \"$2\" ] || [ -d \"$2\" ]; then\n"
      "  echo 'Refusing to replace the override: a folder or a symbolic link stands in its place' >&2\n"
      "  exit 1\n"
      "fi\n"
      "temporary=$(/bin/mktemp -- \"$1/.override.XXXXXX\")\n"
      "trap '/bin/rm -f -- \"$temporary\"' EXIT\n"
      "/bin/cat > \"$temporary\"\n"
      "/bin/chown -- \"$3\" \"$temporary\"\n"
      "/bin/chmod -- 644 \"$temporary\"\n"
      "/bin/mv -f -T -- \"$temporary\" \"$2\"\n"
      "trap - EXIT\n";

  // "DisplayVendorID-<hex>/DisplayProductID-<hex>" with lower-case digits, and nothing else.
  static bool isAcceptablePath(std::string_view relativePath);

 private:
  OverrideFolders folders_;
  AdministratorPrompt prompt_;
  Logger logger_{"DisplayOverrides"};
};

}  // namespace tarnivox
