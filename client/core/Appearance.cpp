/*
 * Loads the skin's colours, fonts and logo settings into an Appearance. LoadAppearance starts from
 * the built-in defaults and reads one Section after another, passing each field's current value as
 * the fallback, so a bad or missing key changes nothing. Numbers go through ToShort, and colour
 * parts through a further range check.
 */
#include "client/core/Appearance.h"

#include <algorithm>
#include <charconv>

#include "common/ini/ClientIniReader.h"

namespace tovalo::client {
namespace {

// The whole text must be a number once outer blanks and tabs are gone: " 12 " gives 12, while
// "12px", "+5" and 40000 give def.
int ToShort(std::string_view text, int def) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return def;
  if (value < -32768 || value > 32767) return def;
  return static_cast<int>(value);
}

// Keeps only a reference and a view, so the reader and the name must outlive it; LoadAppearance
// passes a local reader and literals.
class Section {
 public:
  Section(const ini::ClientIniReader& file, std::string_view name) : file_(file), name_(name) {}
  int Number(std::string_view key, int def) const {
    // The default travels as text, so a missing key parses back to def by the same path as a
    // stored value.
    return ToShort(ReadAppearanceKey(file_, name_, key, std::to_string(def)), def);
  }
  // A colour part outside 0 to 255 is no colour: the default stands.
  int Part(std::string_view key, int def) const {
    const int value = Number(key, def);
    return value < 0 || value > 255 ? def : value;
  }
  // Each part falls back alone: with a white default, BackRed=300, BackGreen=10 and no BackBlue
  // give 255, 10, 255.
  Rgb Colour(std::string_view prefix, Rgb def) const {
    const std::string p(prefix);
    return {Part(p + "Red", def.red), Part(p + "Green", def.green), Part(p + "Blue", def.blue)};
  }
  std::string Text(std::string_view key, std::string_view def) const {
    return ReadAppearanceKey(file_, name_, key, def);
  }

 private:
  const ini::ClientIniReader& file_;
  std::string_view name_;
};

}  // namespace

std::string ReadAppearanceKey(const ini::ClientIniReader& file, std::string_view section,
                              std::string_view key, std::string_view def) {
  std::string value = file.Value(section, key, def);
  // A key present with an empty value is treated like a missing one, so a skin cannot blank a text
  // such as LogoFont.
  return value.empty() ? std::string(def) : value;
}

Appearance LoadAppearance(const std::string& path) {
  const ini::ClientIniReader file(path);
  Appearance a;
  const Section background(file, "Background");
  a.back = background.Colour("Back", a.back);
  a.logoCharacter = background.Text("LogoCharacter", a.logoCharacter);
  a.logoFont = background.Text("LogoFont", a.logoFont);
  const int logoSize = background.Number("LogoSize", a.logoSize);
  if (logoSize >= 0) a.logoSize = logoSize;  // a negative range of sizes is no size
  a.logoRedMax = background.Part("LogoRedMax", a.logoRedMax);
  a.logoRedMin = background.Part("LogoRedMin", a.logoRedMin);
  a.logoGreenMax = background.Part("LogoGreenMax", a.logoGreenMax);
  a.logoGreenMin = background.Part("LogoGreenMin", a.logoGreenMin);
  a.logoBlueMax = background.Part("LogoBlueMax", a.logoBlueMax);
  a.logoBlueMin = background.Part("LogoBlueMin", a.logoBlueMin);
  const Section text(file, "Text");
  a.fontName = text.Text("FontName", a.fontName);
  a.font = text.Colour("Font", a.font);
  const Section misc(file, "Miscellaneous");
  a.status = misc.Colour("Status", a.status);
  a.statusLogo = misc.Colour("StatusLogo", a.statusLogo);
  a.statusText = misc.Colour("StatusText", a.statusText);
  return a;
}

}  // namespace tovalo::client
