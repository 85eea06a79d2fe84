#pragma once
// The seam between a list of the main window (the queued messages, the mobile queue) and
// the core's model behind it: rows of column texts, the text a double-click shows, and the
// context menu's delete.
#include <cstddef>
#include <functional>
#include <string>

namespace tovalo::doriradu::ui {

class QueueSource {
 public:
  virtual ~QueueSource() = default;
  virtual std::size_t size() const = 0;
  // Windows-1252 bytes, as the core keeps them.
  virtual std::string Column(std::size_t row, int column) const = 0;
  // The tool tip over the row; empty: none.
  virtual std::string ToolTip(std::size_t) const { return {}; }
  // The message box text for a double-click; empty: the list shows nothing.
  virtual std::string DoubleClickText(std::size_t row) const = 0;
  virtual void Remove(std::size_t row) = 0;
  // Called after any change of the list.
  virtual void SetOnChange(std::function<void()> onChange) = 0;
};

}  // namespace tovalo::doriradu::ui
