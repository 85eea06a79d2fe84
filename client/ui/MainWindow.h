#pragma once
// frmMain: the people lists, the inbox and the queued list, and the status band. Renders the
// core's state; owns no data. Its close box hides it (minimises it where there is no tray).
// It owns the tray icon (M_SysTray) and collapses and expands in steps.
#include <QIcon>
#include <QPixmap>
#include <QWidget>

#include "client/core/WindowStepper.h"
#include "client/ui/MessageListView.h"  // inbox() and queued() are list views to their users

class QListView;
class QMenu;
class QTimer;
class QToolButton;

namespace tovalo::client {
class ClientCore;
}

namespace tovalo::client::ui {

class ColourPalette;
class ComposePanel;
class OptionsPanel;
class StatusBand;
class SysTray;

// imgIcon: the program's picture, in the tray and on the window.
QIcon ProgramIcon();

class MainWindow : public QWidget {
  Q_OBJECT
 public:
  // tray: the notification-area icon start-up made (empty: the window makes its own).
  explicit MainWindow(const ClientCore& core, SysTray* tray = nullptr, QWidget* parent = nullptr);

  // The lists of people follow the core's in place.
  void RenderPeople();
  // Lets the window close for good (ExitClient) instead of hiding.
  void AllowClose() { closing_ = true; }
  // Without a tray the close box minimises: the window is the only way back in.
  void SetTrayAvailable(bool available) { trayAvailable_ = available; }

  // The tray tip: the caption ("Tovalo2 - " and the user's name).
  void UpdateTrayIcon(const QString& toolTipText);
  // Command2: expands a collapsed window, collapses any other, one 100-twip step per tick.
  void ToggleCollapse();
  void Expand();  // only when collapsed
  bool IsCollapsed() const;
  bool moving() const { return stepper_.running(); }
  // One step of the move; the timer calls it, tests too.
  void StepHeight();

  StatusBand* statusBand() const { return status_; }
  ComposePanel* compose() const { return compose_; }
  QListView* fullList() const;
  QListView* personalList() const;
  MessageListView* inbox() const { return inbox_; }
  MessageListView* queued() const { return queued_; }
  QMenu* inboxMenu() const { return mnuInbox_; }    // mnuInbox
  QMenu* queuedMenu() const { return mnuQueued_; }  // mnuQueued
  SysTray* sysTray() const { return M_SysTray; }
  QToolButton* collapseButton() const { return command2_; }
  OptionsPanel* optionsPanel() const { return hostBox_; }
  QToolButton* optionsButton() const { return command8_; }
  ColourPalette* palettePicture() const { return picture4_; }
  // HostBox shown or hidden, and Command8 offering to close or to open it.
  void SetOptionsPanelShown(bool shown);
  // The window's painted background (the logo pattern).
  const QPixmap& background() const { return background_; }

 signals:
  // After the last step: the options panel's sample runs only while expanded.
  void expandedChanged(bool expanded);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int HeightTwips() const;

 private:
  const ClientCore& core_;
  ComposePanel* compose_;  // the lists of people, the message entry, Send
  // ListView4 and ListView3 with their menus.
  MessageListView* inbox_;
  MessageListView* queued_;
  QMenu* mnuInbox_;
  QMenu* mnuQueued_;
  StatusBand* status_;
  bool closing_ = false;
  bool trayAvailable_ = true;
  int heightTwips_ = kCollapsedHeight;
  SysTray* M_SysTray;
  QToolButton* command2_;
  QTimer* stepTimer_;
  WindowStepper stepper_;
  // ---- options ----
  OptionsPanel* hostBox_;
  QToolButton* command8_;
  ColourPalette* picture4_;
  QPixmap background_;
  void ShowListBackgrounds();
};

}  // namespace tovalo::client::ui
