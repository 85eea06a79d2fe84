// Choosing recipients, Send and the personal list: what frmMain's lists of people, its
// message entry and its buttons do.
#include "client/core/BannerOptions.h"
#include "client/core/ClientCore.h"
#include "client/core/PeopleOrder.h"
#include "common/text/FieldText.h"
#include "common/wire/CommandWords.h"
#include "common/wire/NameList.h"
#include "common/wire/Record.h"
#include "common/wire/Separators.h"

namespace tovalo::client {
namespace {

bool IsConnected(const Recipient& r) { return r.presence == Presence::Connected; }
bool IsMobile(const Recipient& r) { return r.presence == Presence::Mobile; }

}  // namespace

// ---- choosing recipients ------------------------------------------------------------------

void ClientCore::SetChecked(bool personal, const std::string& name, bool checked) {
  Recipient* r = (personal ? personalList_ : fullList_).Find(name);
  // The box shows it already; a person the list no longer holds is drawn again without it.
  if (r == nullptr) {
    events_->OnPeopleChanged();
    return;
  }
  r->checked = checked;
}

void ClientCore::MarkPartner(RecipientList& list, const std::string& name, bool checked) {
  if (Recipient* partner = list.Find(name)) partner->checked = checked;
}

void ClientCore::PressAll() {
  allToggle_ = !allToggle_;
  const bool personal = state_.personalCurrent;
  if (allToggle_) {
    // The connected people.
    for (Recipient& own : personalList_.entries()) {
      own.checked = IsConnected(own);
      if (personal) MarkPartner(fullList_, own.name, own.checked);
    }
    if (!personal)
      for (Recipient& r : fullList_.entries()) r.checked = IsConnected(r);
  } else if (personal) {
    // Every listed person but the phones; marks of the phones stay as they were.
    for (Recipient& r : fullList_.entries()) r.checked = false;
    for (Recipient& own : personalList_.entries()) {
      if (IsMobile(own)) continue;
      own.checked = true;
      MarkPartner(fullList_, own.name, true);
    }
  } else {
    for (Recipient& r : fullList_.entries())
      if (!IsMobile(r)) r.checked = true;
    for (Recipient& own : personalList_.entries())
      if (!IsMobile(own)) own.checked = true;
  }
  events_->OnPeopleChanged();
}

void ClientCore::PressNone() {
  for (RecipientList* list : {&fullList_, &personalList_})
    for (Recipient& r : list->entries()) r.checked = false;
  events_->OnPeopleChanged();
}

// ---- Send -----------------------------------------------------------------------------------

bool ClientCore::TakeEntryText(std::string& text) {
  if (text.empty()) {
    ShowStatus("No message entered");
    events_->OnEntrySelectAll();
    return false;
  }
  // A text ending in "f" goes out, and stays in the entry, with a space after it.
  if (text.back() == 'f' || text.back() == 'F') {
    text += ' ';
    events_->OnEntryText(text);
  }
  return true;
}

void ClientCore::Send(std::string text) {
  if (!TakeEntryText(text)) return;

  // The ticked people of the list shown, in the order shown.
  std::vector<const Recipient*> ticked;
  for (const Recipient* r : ShownOrder(state_.personalCurrent ? personalList_ : fullList_))
    if (r->checked) ticked.push_back(r);
  if (ticked.empty()) {
    ShowStatus("No recipients selected");
    events_->OnEntrySelectAll();
    return;
  }
  std::vector<std::string> names;
  names.reserve(ticked.size());
  for (const Recipient* r : ticked) names.push_back(r->name);
  const std::string recipients = wire::BuildNameList(names, wire::kRecipientMark);
  const std::string dateTime = wire::DateTimeText(host_.Now());

  // The Doriradu would take a longer record for an attack; the text stays for shortening.
  const std::size_t size = MessageRecordBytes(dateTime, text, recipients);
  if (size > kMaxSentRecordBytes) {
    ShowStatus(TooLongText(size));
    events_->OnEntrySelectAll();
    return;
  }
  // Not sent (not connected): the text stays in the entry, SendRecord said why.
  if (!SendRecord(wire::kMessage, dateTime, text, recipients)) return;

  for (const Recipient* r : ticked)
    if (!IsConnected(*r) && !IsMobile(*r))
      ShowStatus("The message to " + r->name + " will be delivered when he/she is connected");
  AppendHistory(text);
  // The marks stay, ready for the next message.
  events_->OnEntryText("");
}

std::size_t ClientCore::MessageRecordBytes(std::string_view dateTime, std::string_view text,
                                           std::string_view recipients) {
  using text::FieldKind;
  return wire::BuildRecord(wire::kMessage, text::MakeSafe(FieldKind::RecordField, dateTime),
                           text::MakeSafe(FieldKind::RecordField, text),
                           text::MakeSafe(FieldKind::RecordField, recipients))
      .size();
}

std::string ClientCore::TooLongText(std::size_t recordBytes) {
  return "Your message is too long to be sent (" + std::to_string(recordBytes / 1024) +
         " KiB, at most 1024 KiB)";
}

void ClientCore::AppendHistory(std::string text) {
  history_.push_back(std::move(text));
  events_->OnHistoryAppended(history_.back());
}

// ---- the personal list --------------------------------------------------------------------

bool ClientCore::CanAddPersonal(const std::string& name) const {
  return !name.empty() && !personalList_.Contains(name);
}

void ClientCore::AddPersonal(const std::string& name) {
  const Recipient* person = fullList_.Find(name);
  if (person == nullptr || !CanAddPersonal(person->name)) return;
  const std::string added = person->name;
  personalList_.Add(*person);
  personalUnsaved_ = true;
  events_->OnPeopleChanged();
  ShowStatus(added + " has been added to your Personal List");
  SaveSettings();
}

void ClientCore::RemovePersonal(const std::string& name) {
  const Recipient* person = personalList_.Find(name);
  if (person == nullptr) return;
  const std::string removed = person->name;
  personalList_.Remove(removed);
  personalUnsaved_ = true;
  events_->OnPeopleChanged();
  ShowStatus(removed + " has been removed from your Personal List");
  SaveSettings();
}

// The personal list in the order shown, then the options in force.
bool ClientCore::SendSettingsBlob() {
  std::vector<std::string> names;
  names.reserve(personalList_.size());
  for (const Recipient* r : ShownOrder(personalList_))
    names.push_back(text::MakeSafe(text::FieldKind::BlobPiece, r->name));
  const std::string blob = BuildSettingsBlob(names, state_.banner);
  if (blob.size() > kMaxBlobBytes) {
    ShowStatus("Your settings are too large to be saved at the Doriradu (" +
               std::to_string(blob.size() / 1024) + " KiB, at most 512 KiB)");
    return false;
  }
  return SendRecord(wire::kSaveSettings, state_.loginName, blob, "");
}

}  // namespace tovalo::client
