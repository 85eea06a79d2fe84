#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace tovalo::client {

// A message box the core wants shown (the windows show it when the current event is done).
struct Notice {
  std::string text;
  std::string caption;
  bool icon = false;
  bool exitAfter = false;  // ExitClient once the user has answered
};

// Which rows of the inbox or the queued list changed, told right after the change: the
// views move only those rows, so their scroll position and selection stay.
struct ListChange {
  enum class Kind { Reset, Inserted, Removed, Changed };
  Kind kind = Kind::Reset;
  std::size_t first = 0;  // inserted: where the rows are now; removed: where they were
  std::size_t count = 0;
  friend bool operator==(const ListChange&, const ListChange&) = default;
};

// What the windows hear from the core. Every call is made after the state it announces
// has changed; the windows read the state from the core.
class ClientEvents {
 public:
  virtual ~ClientEvents() = default;
  virtual void OnNotice(const Notice&) {}
  // The program ends: the closing sequence has run (the lists were saved).
  virtual void OnExit() {}
  // Start the reviver, then end (OnExit follows).
  virtual void OnReload() {}
  // The reconnect dialog opens (true) or closes (false).
  virtual void OnReconnectDialog(bool) {}
  // The next automatic try is due after this many milliseconds (-1: none planned).
  virtual void OnRetryPlanned(std::int64_t) {}
  virtual void OnCaptionChanged(const std::string&) {}
  virtual void OnShowMainWindow() {}
  virtual void OnShowPersonalList() {}
  virtual void OnShowFullList() {}
  // The message entry: its text becomes this one (empty: emptied).
  virtual void OnEntryText(const std::string&) {}
  // The entry's whole text is selected and it takes the focus.
  virtual void OnEntrySelectAll() {}
  // A sent or queued text joins the entry's drop-down history.
  virtual void OnHistoryAppended(const std::string&) {}
  // A collapsed main window expands.
  virtual void OnExpandMainWindow() {}
  virtual void OnPeopleChanged() {}  // user, full and personal lists
  virtual void OnInboxChanged(const ListChange&) {}
  virtual void OnQueuedChanged(const ListChange&) {}
  virtual void OnInboxEntryAdded(std::size_t) {}  // the new entry becomes the selected one
  // The last entry Send Later added to the queued list becomes the selected one.
  virtual void OnQueuedEntryAdded(std::size_t) {}
  virtual void OnBannerAdded(const std::string&) {}
  virtual void OnBannerOptionsChanged() {}
  // The Doriradu wants a password (the reason says why): the Login dialog with its password
  // box; its OK goes to ClientCore::LogInWithPassword, any other close to DeclinePassword.
  virtual void OnPasswordNeeded(const std::string&) {}
  // The answer to "setpassword": changed, or refused with the Doriradu's reason.
  virtual void OnPasswordChangeAnswer(bool, const std::string&) {}
  // A record of the Doriradu was handled (its command word, lower-cased).
  virtual void OnRecordHandled(const std::string&) {}
};

}  // namespace tovalo::client
