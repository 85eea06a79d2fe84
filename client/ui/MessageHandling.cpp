// frmMain's answers to the user in the inbox, the queued list and Send Later.
#include <QAction>
#include <QMenu>

#include "client/core/ClientCore.h"
#include "client/ui/ClientWindows.h"
#include "client/ui/ComposePanel.h"
#include "client/ui/Dialogs.h"  // ClientWindows holds the reconnect dialog
#include "client/ui/MainWindow.h"
#include "client/ui/MessageListView.h"
#include "client/ui/MessageMenus.h"
#include "client/ui/TimeDialog.h"
#include "common/text/UiText.h"

namespace tovalo::client::ui {
namespace {

// Runs fn on the list's selected entry; without one the item does nothing.
void OnItem(QObject* context, QMenu* menu, const char* name, MessageListView* list,
            std::function<void(const EntryRef&)> fn) {
  // The action is looked up by object name, so each name passed in must match one set when the
  // menu was built.
  QAction* action = menu->findChild<QAction*>(name);
  // The selection is read when the item is triggered, not when the menu opens, so fn gets the
  // entry selected at that moment. The connection ends with context, which keeps the captured this
  // from outliving its object.
  QObject::connect(action, &QAction::triggered, context, [list, fn = std::move(fn)] {
    if (const std::optional<EntryRef> ref = list->selectedEntry()) fn(*ref);
  });
}

}  // namespace

// Hooks that are already set are kept and empty ones get the real dialogs. A replacement therefore
// has to be in place before this runs.
void ClientWindows::ConnectMessages() {
  if (!hooks_.askTime) hooks_.askTime = RealTimeDialog(main_.get());
  if (!hooks_.askText) hooks_.askText = RealInputBox();
  connect(main_->inbox(), &MessageListView::menuRequested, this,
          [this](const QPoint& at) { PopupCentred(*main_->inboxMenu(), at); });
  connect(main_->queued(), &MessageListView::menuRequested, this,
          [this](const QPoint& at) { PopupCentred(*main_->queuedMenu(), at); });
  connect(main_->inbox(), &MessageListView::entryDoubleClicked, this,
          &ClientWindows::ShowInboxMessage);
  connect(main_->compose(), &ComposePanel::sendLaterClicked, this, [this] {
    // The typed text is checked before it is converted, and text that fails the check never
    // reaches the core. The time question is handed over as a function, so the core holds the
    // means to ask it.
    const QString typed = main_->compose()->entryText();
    if (Carried(typed)) core_.SendLater(text::ToWire(typed), hooks_.askTime);
  });
  BindInboxMenu();
  BindQueuedMenu();
}

void ClientWindows::BindInboxMenu() {
  QMenu* menu = main_->inboxMenu();
  MessageListView* list = main_->inbox();
  OnItem(this, menu, "mnuDisplay", list,
         [this](const EntryRef& r) { core_.DisplayInboxMessage(r); });
  // The two forward items share one core call and differ in the flag alone, which is true for
  // forwarding to all.
  OnItem(this, menu, "mnuForward", list,
         [this](const EntryRef& r) { core_.ForwardMessage(r, false); });
  OnItem(this, menu, "mnuForwardToAll", list,
         [this](const EntryRef& r) { core_.ForwardMessage(r, true); });
  OnItem(this, menu, "mnuReply", list, [this](const EntryRef& r) { core_.ReplyToMessage(r); });
  OnItem(this, menu, "mnuDeleteItem", list,
         [this](const EntryRef& r) { core_.DeleteInboxMessage(r); });
  // Ignores the entry but still goes through OnItem, so with nothing selected no question is
  // asked. Only an explicit Yes deletes, since closing the real box gives kAnswerNo.
  OnItem(this, menu, "mnuDeleteAll", list, [this](const EntryRef&) {
    const int answer =
        hooks_.ask(MessageBoxRequest{kDeleteAllText, true, kDeleteAllCaption, false, false});
    if (answer == kAnswerYes) core_.DeleteAllInbox();
  });
}

void ClientWindows::BindQueuedMenu() {
  QMenu* menu = main_->queuedMenu();
  MessageListView* list = main_->queued();
  OnItem(this, menu, "mnuTime", list,
         [this](const EntryRef& r) { core_.EditQueuedTime(r, hooks_.askTime); });
  OnItem(this, menu, "mnuEditMessage", list, [this](const EntryRef& r) {
    // A null entry ends this before a box opens. The text is taken from e before the first box and
    // e is not used afterwards, because the real box runs an event loop in which the list could
    // change.
    const MessageEntry* e = core_.FindQueued(r);
    if (!e) return;
    QString answer = hooks_.askText(kEditMessagePrompt, "Tovalo2", text::FromWire(e->text));
    // Refused text comes back in the box to be corrected, until it can go or is cancelled.
    while (answer != kInputCancelled && !Carried(answer))
      answer = hooks_.askText(kEditMessagePrompt, "Tovalo2", answer);
    core_.EditQueuedMessage(r, text::ToWire(answer));
  });
  OnItem(this, menu, "mnuDisplay2", list,
         [this](const EntryRef& r) { core_.DisplayQueuedMessage(r); });
  OnItem(this, menu, "mnuDeleteMessage", list,
         [this](const EntryRef& r) { core_.DeleteQueuedMessage(r); });
}

// Answers a double click with the message in the scrolling form of the box. The line break in
// front leaves an empty first line above the text, and the box's answer is not used.
void ClientWindows::ShowInboxMessage() {
  const std::optional<EntryRef> ref = main_->inbox()->selectedEntry();
  const MessageEntry* e = ref ? core_.FindInbox(*ref) : nullptr;
  if (!e) return;
  hooks_.ask(MessageBoxRequest{"\n" + text::FromWire(e->text), false,
                               text::FromWire("At " + e->dateTime + " from " + e->name), false,
                               true});
}

// The index is a place in the core's list, which SelectEntry turns into a drawn row. The view must
// have applied the insertion first, or an appended entry has no row yet and the selection stays
// where it was.
void ClientWindows::OnQueuedEntryAdded(std::size_t index) { main_->queued()->SelectEntry(index); }

}  // namespace tovalo::client::ui
