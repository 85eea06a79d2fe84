#pragma once
// The tray menu's items and their bookkeeping (frmSysTray's mnuSysTray array), and the tip
// text the tray can hold. No widgets: the tray renders this.
#include <string>
#include <string_view>
#include <vector>

namespace tovalo::client {

struct TrayMenuItem {
  std::string caption;  // "-" draws a separator line
  std::string key;      // the item's tag
  bool enabled = true;
  bool visible = false;  // element 0 exists, unseen, until its first use
};

class TrayMenu {
 public:
  TrayMenu();

  // The first call fills element 0, every later one appends; gives the item's index.
  int AddMenuItem(std::string_view caption, std::string_view key, bool isDefault);
  // An index outside the array is ignored.
  void EnableMenuItem(long index, bool state);
  // Index 0 is emptied (it always exists); any other index moves the later items up.
  void RemoveMenuItem(long index);

  int DefaultMenuIndex() const { return default_; }
  // A valid index is stored; any other value stores 0.
  void DefaultMenuIndex(long index);

  const std::vector<TrayMenuItem>& items() const { return items_; }
  bool Valid(long index) const { return index >= 0 && index < static_cast<long>(items_.size()); }

 private:
  std::vector<TrayMenuItem> items_;
  bool firstInUse_ = false;
  int default_ = 0;
};

// The platform holds 64 characters with the closing NUL: the text up to its first NUL, cut to 63.
inline constexpr std::size_t kToolTipRoom = 63;
std::string CutToolTip(std::string_view tip);

}  // namespace tovalo::client
