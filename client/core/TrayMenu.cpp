#include "client/core/TrayMenu.h"

namespace tovalo::client {

TrayMenu::TrayMenu() : items_(1) {}

int TrayMenu::AddMenuItem(std::string_view caption, std::string_view key, bool isDefault) {
  if (firstInUse_) {
    items_.emplace_back();
  } else {
    firstInUse_ = true;
  }
  const int index = static_cast<int>(items_.size()) - 1;
  items_[index] = TrayMenuItem{std::string(caption), std::string(key), true, true};
  if (isDefault) default_ = index;
  return index;
}

void TrayMenu::EnableMenuItem(long index, bool state) {
  if (Valid(index)) items_[index].enabled = state;
}

void TrayMenu::RemoveMenuItem(long index) {
  if (!Valid(index)) return;
  if (index == 0) {
    // Element 0 stays; emptied it must not show as a blank, clickable line.
    items_[0] = TrayMenuItem{};
  } else {
    // The whole item moves up, its greyed state too, not only caption and key.
    items_.erase(items_.begin() + index);
  }
  // The bold item stays the same item; when it went, the first one is bold.
  if (default_ == index) {
    default_ = 0;
  } else if (default_ > index && index > 0) {
    --default_;
  }
}

void TrayMenu::DefaultMenuIndex(long index) {
  default_ = Valid(index) ? static_cast<int>(index) : 0;
}

std::string CutToolTip(std::string_view tip) {
  tip = tip.substr(0, tip.find('\0'));
  return std::string(tip.substr(0, kToolTipRoom));
}

}  // namespace tovalo::client
