#pragma once
// The message entry's completion: typing the first letters of a text sent earlier brings the
// whole text back with the rest selected, so typing on overwrites the suggestion. Deleting
// never brings a suggestion back at once.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovalo::client {

struct Completion {
  std::string text;        // the entry's new text: the history entry
  std::size_t selectFrom;  // the caret goes back here; from here to the end is selected
};

class EntryCompletion {
 public:
  // The entry's text changed (caret: where the caret stands, in characters). The first
  // history entry that begins with the text, ignoring case; nothing when the text is empty
  // or the change follows Delete or Backspace (the one-shot flag, cleared here).
  std::optional<Completion> TextChanged(std::string_view text, std::size_t caret,
                                        const std::vector<std::string>& history);
  // Delete or Backspace pressed: with text in the entry, the next change is not completed.
  void DeletePressed(bool entryEmpty);
  bool suppressingNext() const { return suppressNext_; }

 private:
  bool suppressNext_ = false;
};

// Whether text begins with prefix, letters compared without regard to case (Windows-1252).
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);

}  // namespace tovalo::client
