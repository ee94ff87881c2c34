#include "App/Composition/PlatformFacilities.hpp"

#include "Entities/Services/Display/DisplayConnectionService.hpp"
#include "Entities/Services/Display/DisplayInfoService.hpp"
#include "Entities/Services/Display/ReferenceModeService.hpp"
#include "Entities/Services/Display/SidecarService.hpp"
#include "Entities/Services/Display/SignalFormatService.hpp"
#include "Entities/Services/Display/VirtualDisplayService.hpp"
#include "Entities/Services/ColorAdjust/SystemColorService.hpp"
#include "Entities/Services/XDR/XDRBoostService.hpp"
#include "Platform/AmbientLight/HIDAmbientLightSensor.hpp"
#include "Platform/Arrangement/CGDisplayArrangementService.hpp"
#include "Platform/Audio/AudioOutputMatcher.hpp"
#include "Platform/Blackout/BlackoutWindows.hpp"
#include "Platform/Brightness/CompositeBrightnessService.hpp"
#include "Platform/Brightness/DisplayServicesBrightness.hpp"
#include "Platform/Brightness/GammaDimmingService.hpp"
#include "Platform/ColorProfile/ColorSyncProfiles.hpp"
#include "Platform/ColorProfile/DisplayProfileObserver.hpp"
#include "Platform/DDC/DDCBrightnessService.hpp"
#include "Platform/DDC/IOAVServiceDDC.hpp"
#include "Platform/Display/CGDisplayRepository.hpp"
#include "Platform/Display/IORegistryDisplayInfo.hpp"
#include "Platform/Display/LibraryDisplayOverrides.hpp"
#include "Platform/Display/MonitorPanel.hpp"
#include "Platform/Display/MonitorPanelReferenceModes.hpp"
#include "Platform/Display/SidecarCoreService.hpp"
#include "Platform/Display/SkyLightDisplayControl.hpp"
#include "Platform/Display/SkyLightSignalFormat.hpp"
#include "Platform/Display/WorkspaceDesktopPictures.hpp"
#include "Platform/Hotkey/CarbonHotkeys.hpp"
#include "Linux/Keyboard/XHotkeys.hpp"
#include "Linux/Keyboard/XKeyGrabs.hpp"
#include "Platform/MediaKeys/MediaKeyTap.hpp"
#include "Linux/Keyboard/XMediaKeyTap.hpp"
#include "Platform/Notch/NotchCoverWindows.hpp"
#include "Platform/Notifications/DistributedNotificationChannel.hpp"
#include "Linux/Power/LogindSleepPrevention.hpp"
#include "Platform/Power/PowerSourceObserver.hpp"
#include "Platform/Presets/AppActivationObserver.hpp"
#include "Platform/Rotation/MonitorPanelRotationService.hpp"
#include "Platform/VirtualDisplay/CGVirtualDisplayBridge.hpp"
#include "Platform/XDR/BoostService.hpp"
#include "Platform/XDR/EDROverlayBoostService.hpp"
#include "System/Keyboard/DeskKeyboard.hpp"

namespace tarnivox {

PlatformFacilities::PlatformFacilities() = default;
PlatformFacilities::~PlatformFacilities() = default;
PlatformFacilities::PlatformFacilities(PlatformFacilities&&) noexcept = default;
PlatformFacilities& PlatformFacilities::operator=(PlatformFacilities&&) noexcept = default;

}  // namespace tarnivox
