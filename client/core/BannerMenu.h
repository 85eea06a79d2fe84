#pragma once
// The banner menu mnuMessage: its four items over the banner MessageIndex names, and the
// reading of a banner's caption for Reply.
#include <string>
#include <string_view>

#include "client/core/Banners.h"

namespace tovalo::client {

inline constexpr char kRemoveAllText[] =
    "Are you sure that you wish to remove all the Tovalets from your screen?";
inline constexpr char kRemoveAllCaption[] = "Remove all Tovalets?";
inline constexpr char kReplyNotAllowed[] = "Reply not allowed";
inline constexpr char kReplyOwn[] = "Sorry, you can't reply to your own message";
inline constexpr char kReplyDoriradu[] = "Sorry, you can't reply to a message from the Doriradu";
inline constexpr char kDoriraduName[] = "Tovalo2 Doriradu";

// What the banner menu asks of the windows; tests stand in.
class BannerDialogs {
 public:
  virtual ~BannerDialogs() = default;
  // The system's warning box.
  virtual void Warning(const std::string& text, const std::string& caption) = 0;
  // The client's message box with Yes and No, no icon; true on Yes.
  virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
  // The client's message box with OK and the scrolling text area, no icon.
  virtual void ShowText(const std::string& text, const std::string& caption) = 0;
  // Reply: the main window comes forward and the sender becomes the only ticked recipient.
  virtual void ReplyTo(const std::string& name) = 0;
};

// The sender's name in a banner's caption: from the fifth space-separated word up to the
// word that ends in ";", trimmed.
std::string ReplyName(std::string_view caption);

// A MessageIndex that names no banner any more makes each item do nothing.
void RemoveMessage(Banners& banners);
void RemoveAll(Banners& banners, BannerDialogs& dialogs);
// MessageIndex 0 (or less) takes the banner in the top row.
void DisplayInBox(const Banners& banners, BannerDialogs& dialogs);
void Reply(const Banners& banners, const std::string& acceptedName, BannerDialogs& dialogs);

}  // namespace tovalo::client
