/*
 * Checks the two boxes of the delay dialog, turns a button into an answer and that answer into an
 * outcome. Press fills the TimeAnswer, and CloseTimeForm then judges it with the number of ticked
 * entries.
 */
#include "client/core/TimeForm.h"

#include "client/core/QueuedTime.h"

namespace tovalo::client {

TimeForm::TimeForm(const TimeRequest& request)
    : timeText(TimeBoxText(request.shown)), dateText(DateBoxText(request.shown)) {}

bool TimeForm::TimeAccepted(const std::string& text) { return ParseTimeBox(text).has_value(); }

bool TimeForm::DateAccepted(const std::string& text) { return ParseDateBox(text).has_value(); }

bool TimeForm::CanConfirm() const { return TimeAccepted(timeText) && DateAccepted(dateText); }

bool TimeForm::Press(TimeButton button, TimeAnswer& answer) const {
  // The answer is overwritten even when false is returned, with its time left at the default.
  answer = TimeAnswer{button, {}};
  if (button == TimeButton::Cancel) return true;
  const auto when = ParseQueuedTime(dateText + " " + timeText);
  if (!when) return false;
  answer.when = *when;
  return true;
}

TimeOutcome CloseTimeForm(const TimeAnswer& answer, bool editingTime,
                          std::size_t tickedInCurrentList) {
  TimeOutcome outcome;
  if (answer.button == TimeButton::Cancel) return outcome;
  outcome.when = answer.when;
  outcome.sendToMe = answer.button == TimeButton::SendToMe;
  // Only a plain OK needs a ticked entry; cancelled stays true here, so noRecipients tells this
  // case from Cancel.
  if (!outcome.sendToMe && tickedInCurrentList == 0 && !editingTime) {
    outcome.noRecipients = true;
    return outcome;
  }
  outcome.cancelled = false;
  return outcome;
}

}  // namespace tovalo::client
