#pragma once
// The skin file interface.ini beside the program: background, logo pattern, fonts and the
// status band's colours. Read once at start.
#include <cstdint>
#include <string>
#include <string_view>

namespace tovalo::ini {
class ClientIniReader;
}

namespace tovalo::client {

struct Rgb {
  int red = 0, green = 0, blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Appearance {
  Rgb back{255, 255, 255};
  std::string logoCharacter = "\xB0";  // the degree sign, in the wire's code page
  std::string logoFont = "Courier New";
  int logoSize = 95;
  int logoRedMax = 250, logoRedMin = 200;
  int logoGreenMax = 250, logoGreenMin = 200;
  int logoBlueMax = 255, logoBlueMin = 255;
  std::string fontName = "Arial";
  Rgb font{0, 0, 0};
  Rgb status{191, 191, 255};
  Rgb statusLogo{255, 255, 255};
  Rgb statusText{0, 0, 0};
};

// The value of key in the section, or def when it is missing or empty.
std::string ReadAppearanceKey(const ini::ClientIniReader& file, std::string_view section,
                              std::string_view key, std::string_view def);

// Reads the file (bytes in Windows-1252, kept as they are); a missing file, key or empty
// value gives the default. A number that is not a whole 16-bit number, a colour part outside
// 0 to 255 and a negative LogoSize give the default for that key.
Appearance LoadAppearance(const std::string& path);

}  // namespace tovalo::client
