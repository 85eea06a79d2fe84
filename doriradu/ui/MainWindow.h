#pragma once
#include <QWidget>

#include <functional>
#include <vector>

#include "doriradu/core/DoriraduCore.h"

class QLabel;
class QListView;
class QMenu;
class QAction;
class QPushButton;
class QSortFilterProxyModel;
class QStringListModel;
class QToolButton;
class QTreeView;

namespace tovalo::doriradu::ui {

class ConnectionTableModel;
class QueueListModel;
class QueueSource;

// What the main window asks of the operator; tests put their own answers here.
struct OperatorPrompts {
  // The one-line prompt: the text typed or "*cancelled*".
  std::function<QString(const QString& prompt, const QString& title, const QString& start)> ask;
  // A message box titled "Tovalo2 Doriradu" with an OK button.
  std::function<void(const QString& text)> show;
  // The quit question; true ends the Doriradu.
  std::function<bool()> confirmQuit;
};
OperatorPrompts ModalPrompts(QWidget* parent);

// The Doriradu's main window and operator console. It renders the core's state (the
// connection table, the queues, the event list and status bar) and hands the operator's
// buttons to the core.
class MainWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kCollapsedHeightTwips = 5300;
  static constexpr int kExpandedHeightTwips = 7000;
  static constexpr int kWidthTwips = 8625;

  MainWindow(DoriraduCore& core, QueueSource& queued, QueueSource& mobiles,
             const QString& versionText, QWidget* parent = nullptr);
  ~MainWindow() override;

  void setPrompts(OperatorPrompts prompts) { prompts_ = std::move(prompts); }

  // The buttons.
  void Disconnect();
  void PopupMessage();
  void SendMessage();
  void ToggleExpanded();
  bool expanded() const { return expanded_; }
  // The selected rows of the connection table, in table order.
  std::vector<ConnectionId> SelectedConnections() const;

  // The close box: the quit question. Yes stops the core in order (held changes are
  // written) and answers true: the Doriradu is to end.
  bool CloseBoxPressed();

  void SetManagerIconVisible(bool visible);
  void RefreshUsingText();

  // For the tests and the screenshots.
  QTreeView* connectionView() const { return connections_; }
  QTreeView* queuedView() const { return queued_; }
  QTreeView* mobileView() const { return mobiles_; }
  QListView* eventList() const { return events_; }
  QLabel* statusText() const { return status_; }
  QLabel* countLabel() const { return count_; }
  QLabel* usingLabel() const { return using_; }
  QToolButton* managerIcon() const { return managerIcon_; }
  QPushButton* button(const QString& objectName) const;
  QAction* deleteQueuedAction() const { return deleteQueued_; }
  QAction* deleteMobileAction() const { return deleteMobile_; }
  QMenu* queuedMenu() const { return queuedMenu_; }
  QMenu* mobileMenu() const { return mobileMenu_; }

 signals:
  void closeBoxPressed();     // before the quit question: the splash goes
  void optionsRequested();    // the "Options" button: the ports dialog
  void passwordRequested();   // the "Password" button: the manager password
  void managerIconClicked();  // the manager icon: the Manager's address is logged

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildConnectionTable();
  void BuildQueues(QueueSource& queued, QueueSource& mobiles);
  void BuildButtons();
  void BuildVersionLines(const QString& versionText);
  void BuildEventList();
  void BuildStatusBar();
  void RenderEventLog();
  void RenderCount();
  void ShowQueueEntry(QueueListModel* model, const QModelIndex& index);
  void DeleteSelectedEntry(QTreeView* view, QueueListModel* model);
  void LetBackgroundThrough();
  void SetColumnWidths(QTreeView* view, const std::vector<int>& percent);
  QString Ask(const QString& prompt);
  // False, after a message saying why, when Windows-1252 cannot carry the typed text.
  bool Carried(const QString& text);

  DoriraduCore& core_;
  OperatorPrompts prompts_;
  bool expanded_ = false;
  QPixmap background_;
  bool backgroundApplied_ = false;

  ConnectionTableModel* connectionModel_ = nullptr;
  QSortFilterProxyModel* sorted_ = nullptr;
  QueueListModel* queuedModel_ = nullptr;
  QueueListModel* mobileModel_ = nullptr;
  QStringListModel* eventModel_ = nullptr;

  QTreeView* connections_ = nullptr;
  QTreeView* queued_ = nullptr;
  QTreeView* mobiles_ = nullptr;
  QListView* events_ = nullptr;
  QLabel* count_ = nullptr;
  QLabel* using_ = nullptr;
  QLabel* status_ = nullptr;
  QWidget* statusBar_ = nullptr;
  QToolButton* managerIcon_ = nullptr;
  QPushButton* expand_ = nullptr;
  QMenu* queuedMenu_ = nullptr;
  QMenu* mobileMenu_ = nullptr;
  QAction* deleteQueued_ = nullptr;
  QAction* deleteMobile_ = nullptr;
};

}  // namespace tovalo::doriradu::ui
