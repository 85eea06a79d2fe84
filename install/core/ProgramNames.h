#pragma once
#include <string_view>

namespace tovalo::install {

// The files Install lists and the shortcut titles, as this platform names the programs.
inline constexpr std::string_view kDoriraduFile = "tovalo2-doriradu";
inline constexpr std::string_view kClientFile = "tovalo2";
inline constexpr std::string_view kManagerFile = "tovalo2-manager";
inline constexpr std::string_view kConfigFile = "config.tvl";
inline constexpr std::string_view kUsageGuide = "Tovalo2-Usage.pdf";
inline constexpr std::string_view kAdminGuide = "Tovalo2-Install-Admin.pdf";

inline constexpr std::string_view kDoriraduTitle = "Tovalo2 Doriradu";
inline constexpr std::string_view kManagerTitle = "Tovalo2 Manager";
inline constexpr std::string_view kClientTitle = "Tovalo2 Client";

// The client's arguments in its Startup shortcut: no splash, main window hidden.
inline constexpr std::string_view kClientStartupArguments = " -hide -nosplash";

// Files of the source folder.
inline constexpr std::string_view kReadmeFile = "readme.txt";
inline constexpr std::string_view kTemplateFile = "Tovalo2setup.lst";
inline constexpr std::string_view kSetupListFile = "setup.lst";
inline constexpr std::string_view kSetupProgram = "tovalo2-setup";

// The settings store's default client port, written with a Full choice.
inline constexpr int kDefaultServerPort = 5124;

}  // namespace tovalo::install
