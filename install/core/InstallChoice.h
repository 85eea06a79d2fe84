#pragma once
#include <string_view>

namespace tovalo::install {

enum class Choice { None, Full, Client, Manager };

// "Full", "Client", "Manager"; empty for None.
std::string_view ChoiceName(Choice choice);

// What the choice window shows for a choice: the two Startup check boxes and "Install".
struct ChoiceView {
  Choice choice = Choice::None;
  bool autoClientVisible = false;
  bool autoClientChecked = false;
  bool autoDoriraduVisible = false;
  bool autoDoriraduChecked = false;
  bool runEnabled = false;
};

ChoiceView ViewFor(Choice choice);

// Client and Manager ask for the Doriradu's address while none is stored; Full uses this
// computer.
bool NeedsAddress(Choice choice, std::string_view storedServerName);

// Colours of the picture buttons, as red, green, blue.
struct Rgb {
  int red, green, blue;
};
inline constexpr Rgb kChosenColour{128, 255, 255};
inline constexpr Rgb kNotChosenColour{224, 224, 224};

// The start window's background: bands 5 pixels high, blue fading from 200 at the top to
// black at the bottom.
inline constexpr int kGradientBand = 5;
int GradientBlue(int y, int height);

}  // namespace tovalo::install
