#pragma once
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace tovalo::doriradu {

// A message text kept once however many entries hold it: one "message" to many absent
// recipients queues one copy.
class SharedText {
 public:
  SharedText() : text_(Empty()) {}
  SharedText(std::string text)  // NOLINT: a text of its own is a shared text of one holder
      : text_(std::make_shared<const std::string>(std::move(text))) {}
  SharedText(const char* text) : SharedText(std::string(text)) {}  // NOLINT: as above

  const std::string& str() const { return *text_; }
  operator const std::string&() const { return *text_; }  // NOLINT: reads as the text
  std::size_t size() const { return text_->size(); }
  // The same copy: counts once toward a bound over all entries.
  const void* identity() const { return text_.get(); }

  friend bool operator==(const SharedText& a, std::string_view b) { return a.str() == b; }
  friend std::ostream& operator<<(std::ostream& out, const SharedText& t) { return out << t.str(); }

 private:
  static const std::shared_ptr<const std::string>& Empty() {
    static const auto empty = std::make_shared<const std::string>();
    return empty;
  }
  std::shared_ptr<const std::string> text_;
};

}  // namespace tovalo::doriradu
