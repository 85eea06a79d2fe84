/*
 * Carries out the banner menu's actions, working on the banner whose number messageIndex holds
 * except when all are removed. Each call looks the number up again, so a banner removed meanwhile
 * is not found. Display and reply read the banner's whole text, not its shortened caption, and
 * split it by its "At date time from name; text" layout.
 */
#include "client/core/BannerMenu.h"

#include <algorithm>

namespace tovalo::client {
namespace {

std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace

// For "At D T from Ann Lee; hi", words five and six build " Ann Lee", the ";" stops the loop, and
// Trim drops the leading blank. Two spaces in a row count as an empty word; without a ";" the rest
// is taken.
std::string ReplyName(std::string_view caption) {
  std::string name;
  std::size_t word = 0;
  std::size_t start = 0;
  while (start <= caption.size()) {
    const std::size_t end = std::min(caption.find(' ', start), caption.size());
    const std::string_view w = caption.substr(start, end - start);
    // "At", the date, the time and "from" come first.
    if (++word >= 5) {
      name += ' ';
      if (!w.empty() && w.back() == ';') {
        name += w.substr(0, w.size() - 1);
        break;
      }
      name += w;
    }
    start = end + 1;
  }
  return std::string(Trim(name));
}

void RemoveMessage(Banners& banners) { banners.Remove(banners.messageIndex); }

// Every banner, whichever one the menu was opened on (that one may be gone already).
void RemoveAll(Banners& banners, BannerDialogs& dialogs) {
  if (!dialogs.AskYesNo(kRemoveAllText, kRemoveAllCaption)) return;
  // The waiting ones too: they would otherwise take the freed rows at once.
  banners.ClearWaiting();
  while (!banners.shown().empty()) banners.Remove(banners.shown().back().number);
}

void DisplayInBox(const Banners& banners, BannerDialogs& dialogs) {
  const Banner* b = banners.messageIndex > 0 ? banners.Find(banners.messageIndex) : banners.Top();
  if (!b) return;
  const std::string_view caption = b->text;
  const std::size_t cut = caption.find(';');
  if (cut == std::string_view::npos) {
    dialogs.ShowText("", std::string(caption));
    return;
  }
  // Splits at the first ";"; the blank after it stays in the text. A caption ending there gives an
  // empty text.
  dialogs.ShowText(std::string(caption.substr(cut + 1)), std::string(caption.substr(0, cut)));
}

void Reply(const Banners& banners, const std::string& acceptedName, BannerDialogs& dialogs) {
  const Banner* b = banners.Find(banners.messageIndex);
  if (!b) return;
  const std::string name = ReplyName(b->text);
  // Exact comparison, so case matters.
  if (name == acceptedName) {
    dialogs.Warning(kReplyOwn, kReplyNotAllowed);
    return;
  }
  if (name == kDoriraduName) {
    dialogs.Warning(kReplyDoriradu, kReplyNotAllowed);
    return;
  }
  dialogs.ReplyTo(name);
}

}  // namespace tovalo::client
