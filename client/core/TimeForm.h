#pragma once
// frmTime ("Delayed message") without its widgets: the two boxes, when OK and "Send to me"
// may be pressed, how a box is coloured, what each button gives, and the rule applied when
// the dialog closes.
#include <cstddef>
#include <functional>
#include <string>

#include "common/wire/DateTime.h"

namespace tovalo::client {

inline constexpr char kTimeFormCaption[] = "Delayed message";
inline constexpr char kNoRecipients[] = "No recipients selected";

enum class TimeButton { Ok, SendToMe, Cancel };

// What the dialog is opened with: the time its boxes show, and whether Edit Time opens it.
struct TimeRequest {
  wire::LocalDateTime shown;
  bool editingTime = false;
};

// How the dialog was left. The window's close box counts as Cancel.
struct TimeAnswer {
  TimeButton button = TimeButton::Cancel;
  wire::LocalDateTime when;  // OK and "Send to me": the date box, a space, the time box
};

// Shows frmTime modally and gives its answer; the windows show the real one, tests stand in.
using AskTimeFn = std::function<TimeAnswer(const TimeRequest&)>;

class TimeForm {
 public:
  explicit TimeForm(const TimeRequest& request);

  std::string timeText;  // "(Hh:Mm)"
  std::string dateText;  // "(yyyy/mm/dd)"

  // Both boxes hold an accepted time and date: OK and "Send to me" are enabled.
  bool CanConfirm() const;
  // A box left with a text it does not accept turns light red.
  static bool TimeAccepted(const std::string& text);
  static bool DateAccepted(const std::string& text);
  // The answer of a button; false for OK or "Send to me" while CanConfirm() is false (the
  // dialog stays open).
  bool Press(TimeButton button, TimeAnswer& answer) const;
};

// The dialog's closing rule. tickedInCurrentList: the ticked entries of the list in front.
struct TimeOutcome {
  bool cancelled = true;
  bool sendToMe = false;
  bool noRecipients = false;  // OK with nobody ticked outside Edit Time: shown, then cancelled
  wire::LocalDateTime when;
};
TimeOutcome CloseTimeForm(const TimeAnswer& answer, bool editingTime,
                          std::size_t tickedInCurrentList);

}  // namespace tovalo::client
