/*
 * Holds the rules of the choice window and the start window's shading as functions without state,
 * so each answer depends on the arguments alone.
 */
#include "install/core/InstallChoice.h"

namespace tovalo::install {

std::string_view ChoiceName(Choice choice) {
  switch (choice) {
    case Choice::Full:
      return "Full";
    case Choice::Client:
      return "Client";
    case Choice::Manager:
      return "Manager";
    case Choice::None:
      break;
  }
  return {};
}

ChoiceView ViewFor(Choice choice) {
  // Starts from all boxes hidden and unchecked; Manager changes only runEnabled, and None leaves
  // even that false.
  ChoiceView view;
  view.choice = choice;
  view.runEnabled = choice != Choice::None;
  if (choice == Choice::Full) {
    view.autoClientVisible = view.autoClientChecked = true;
    view.autoDoriraduVisible = view.autoDoriraduChecked = true;
  } else if (choice == Choice::Client) {
    view.autoClientVisible = view.autoClientChecked = true;
  }
  return view;
}

bool NeedsAddress(Choice choice, std::string_view storedServerName) {
  return (choice == Choice::Client || choice == Choice::Manager) && storedServerName.empty();
}

int GradientBlue(int y, int height) {
  if (height <= 0) return 0;
  if (y < 0) y = 0;
  if (y > height) y = height;
  // With a height of 100, y = 25 gives 75 * 200 / 100 = 150. The clamping above keeps the result
  // from 0 to 200.
  return (height - y) * 200 / height;
}

}  // namespace tovalo::install
