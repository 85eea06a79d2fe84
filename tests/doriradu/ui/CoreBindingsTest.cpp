// The windows bound to the real core: the queued-message list filled by routing, and the
// ports dialog's changes through the remote-management handler.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

#include "CoreFixture.h"
#include "QtTestApp.h"
#include "common/wire/ClientMessages.h"
#include "doriradu/core/GeneralSettings.h"
#include "doriradu/core/Management.h"
#include "doriradu/ui/CoreBindings.h"
#include "doriradu/ui/MainWindow.h"
#include "doriradu/ui/PortsDialog.h"

namespace tovalo::doriradu::testing {
namespace {

// Starts a core that is not headless and collects the texts of the management handler's error
// boxes in boxes, so a test can check them without a window opening.
class CoreBindingsTest : public DoriraduCoreTest {
 protected:
  void SetUp() override {
    TestApplication();
    options.headless = false;
    StartCore();
    // The handler's message box is the window's; here it is only counted.
    ManagementHooks hooks;
    hooks.showCritical = [this](const std::string&, const std::string& text) {
      boxes.push_back(text);
    };
    core->management().setHooks(hooks);
  }
  // The hook captures this fixture, so it is taken out while boxes still exists.
  void TearDown() override { core->management().setHooks({}); }
  std::vector<std::string> boxes;
};

TEST_F(CoreBindingsTest, QueuedListShowsWhatRoutingQueuesAndDeletesThroughTheCore) {
  // Both sources are declared before the window that uses them, so they are destroyed after it.
  ui::QueuedMessagesSource queued(core->queuedMessages());
  ui::MobileQueueSource mobiles(core->mobileQueue());
  ui::MainWindow window(*core, queued, mobiles, "v");
  const ConnectionId alice = LogIn("alice", "PC1");
  // Only alice is logged in here. The one message has two recipients: carol's copy lands in the
  // queued list and Van's in the mobile list, one row each.
  Bytes(alice, wire::BuildMessage("2024/01/02 09:00:00", "Hi", {"carol", "Van"}));
  host.RunPending();
  // The same model is asked again after the deletion, so the last check shows that the open list
  // follows the core.
  QAbstractItemModel* list = window.queuedView()->model();
  ASSERT_EQ(list->rowCount(), 1);
  EXPECT_EQ(list->index(0, 0).data().toString(), "2024/01/02 09:00:00");
  EXPECT_EQ(list->index(0, 1).data().toString(), "carol");
  // The sender appears as "Alice", not as the login "alice".
  EXPECT_EQ(list->index(0, 2).data().toString(), "Alice");
  for (int column = 0; column < 3; ++column)  // the Time column cuts the time off
    EXPECT_EQ(list->index(0, column).data(Qt::ToolTipRole).toString(), "2024/01/02 09:00:00");
  // An invalid value means the mobile list offers no tooltip, unlike the queued one.
  EXPECT_FALSE(window.mobileView()->model()->index(0, 0).data(Qt::ToolTipRole).isValid());
  EXPECT_EQ(queued.DoubleClickText(0),
            "Message sent at 2024/01/02 09:00:00 from Alice to carol:\r\n\r\nHi");
  ASSERT_EQ(window.mobileView()->model()->rowCount(), 1);
  EXPECT_EQ(window.mobileView()->model()->index(0, 0).data().toString(), "Van");

  // The delete action works on the selection, so the whole row is selected first, as a click would
  // do.
  window.queuedView()->selectionModel()->select(
      list->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  window.deleteQueuedAction()->trigger();
  EXPECT_EQ(core->queuedMessages().size(), 0u);
  EXPECT_EQ(list->rowCount(), 0);
}

// First a change that succeeds and closes the dialog, then one the host refuses, which must leave
// it open for another try. The block ends the first dialog before the second is made on the same
// changer.
TEST_F(CoreBindingsTest, PortsDialogMovesTheListenerOrStaysOpenWhenThePortIsInUse) {
  ui::ManagementPortChanger changer(*core);
  {
    ui::PortsDialog dialog(changer);
    dialog.show();
    dialog.managerPortBox()->setText("5300");
    dialog.applyButton()->click();
    EXPECT_FALSE(dialog.isVisible());
  }
  // The latest listen is the manager's on the new port; the settings and the log must agree with
  // it.
  EXPECT_EQ(host.listens.back(), std::make_pair(ListenerKind::Manager, std::uint16_t{5300}));
  EXPECT_EQ(core->settings().managerPort, 5300);
  EXPECT_TRUE(Logged("Changed Manager Port to 5300"));

  // Makes the host refuse the client listener. The box asserted below has its own wording, without
  // this system text.
  host.listenFailures[ListenerKind::Client] = "Address in use (10048)";
  ui::PortsDialog dialog(changer);
  dialog.show();
  dialog.clientPortBox()->setText("5400");
  dialog.applyButton()->click();
  EXPECT_TRUE(dialog.isVisible());
  // Comparing the whole list also proves that the successful change before raised no box.
  EXPECT_EQ(boxes, std::vector<std::string>{
                       "Sorry, the Client Port selected is already being used, please try again"});
}

}  // namespace
}  // namespace tovalo::doriradu::testing
