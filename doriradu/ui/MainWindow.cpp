/*
 * Builds the program's main form and links it to the core. Connections are shown through a model
 * and a sorting proxy, the two queues each through a model of their own, and the event log through
 * a string list refilled whenever the log changes. Buttons and menus turn the current selection
 * into ids or queue rows at the moment of the action and hand them to the core or the queue
 * source. Prompts go through a set of functions. Callbacks into the core hold the window's
 * address, so the core must outlive it.
 */
#include "doriradu/ui/MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

#include "common/text/UiText.h"
#include "doriradu/core/ConnectionTable.h"
#include "doriradu/core/EventLog.h"
#include "doriradu/core/MobileQueue.h"
#include "doriradu/core/QueuedMessages.h"
#include "doriradu/ui/ConnectionTableModel.h"
#include "doriradu/ui/InputBox.h"
#include "doriradu/ui/QueueListModel.h"
#include "doriradu/ui/TypedText.h"
#include "doriradu/ui/WindowDecor.h"

namespace tovalo::doriradu::ui {
namespace {

constexpr const char* kTitle = "Tovalo2 Doriradu";
constexpr int kStatusBarTwips = 375;
// The mobile queue lies beyond the right edge of the window.
constexpr int kMobileLeftTwips = 8760;

QLabel* Heading(QWidget* parent, std::string_view text, int left, int top) {
  auto* label = new QLabel(text::FromWire(text), parent);
  label->setFont(ArialFont(8.25, true));
  label->move(Twips(left), Twips(top));
  // Sized to its text, as the count label is placed from the heading's right edge.
  label->adjustSize();
  return label;
}

QTreeView* ListOf(QWidget* parent, std::string_view name, QRect place) {
  auto* view = new QTreeView(parent);
  view->setObjectName(text::FromWire(name));
  view->setRootIsDecorated(false);
  view->setItemsExpandable(false);
  view->setUniformRowHeights(true);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setAllColumnsShowFocus(true);
  view->setGeometry(place);
  // The columns keep the widths SetColumnWidths gives them; a stretched last section would
  // override its share.
  view->header()->setStretchLastSection(false);
  view->header()->setSectionsMovable(false);
  return view;
}

// An arrow picture for the expand button, pointing down (true) or up.
QIcon ArrowIcon(bool down) {
  QPixmap picture(24, 16);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kNavy);
  const QPolygon arrow = down ? QPolygon({QPoint(2, 3), QPoint(22, 3), QPoint(12, 14)})
                              : QPolygon({QPoint(2, 14), QPoint(22, 14), QPoint(12, 3)});
  painter.drawPolygon(arrow);
  return QIcon(picture);
}

// The manager icon: a small monitor with a key.
QIcon ManagerIcon() {
  QPixmap picture(20, 18);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setPen(kNavy);
  painter.setBrush(Qt::white);
  painter.drawRect(1, 1, 17, 11);
  painter.fillRect(3, 3, 14, 8, QColor(0, 128, 128));
  painter.drawLine(9, 12, 9, 15);
  painter.drawLine(5, 16, 14, 16);
  return QIcon(picture);
}

}  // namespace

OperatorPrompts ModalPrompts(QWidget* parent) {
  // The functions keep only the parent's address, so they must not be called after it is gone.
  // Each waits in its own event loop, during which connections and queues can go on changing.
  OperatorPrompts prompts;
  prompts.ask = [parent](const QString& prompt, const QString& title, const QString& start) {
    return ShowInputBox(prompt, title, start, parent);
  };
  prompts.show = [parent](const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, kTitle, text, QMessageBox::Ok, parent);
    // Without this QMessageBox guesses the format, and a text with tags in it could be shown as
    // markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
  };
  prompts.confirmQuit = [parent] {
    QMessageBox box(QMessageBox::Question, "Quit?",
                    "Are you sure that you want to quit the Tovalo2 Doriradu?",
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
  };
  return prompts;
}

MainWindow::MainWindow(DoriraduCore& core, QueueSource& queued, QueueSource& mobiles,
                       const QString& versionText, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      core_(core),
      prompts_(ModalPrompts(this)) {
  setObjectName("frmMain");
  setWindowTitle(kTitle);
  setFont(ArialFont(8.25));
  MakeWhite(*this);

  QLabel* connected = Heading(this, ConnectionTable::kHeading, 120, 120);
  count_ = new QLabel(this);
  count_->setObjectName("lblCount");
  count_->setFont(ArialFont(8.25, true));
  count_->setGeometry(connected->geometry().right() + 6, connected->y(), 60, connected->height());
  // The children are made before the size is set: resizeEvent places the status bar and its
  // contents through their pointers.
  BuildConnectionTable();
  Heading(this, "Selected user(s) options", 5040, 120);
  BuildButtons();
  BuildQueues(queued, mobiles);
  BuildVersionLines(versionText);
  BuildEventList();
  BuildStatusBar();

  // The marks are sprinkled over the whole form, the part below the fold included.
  setFixedSize(FramedClientSize(kWidthTwips, kExpandedHeightTwips));
  background_ = SprinkleBackground(*this, 20, 200);
  // Starts from true because ToggleExpanded flips it: the window opens collapsed, with size and
  // arrow set by the same code as a press.
  expanded_ = true;
  ToggleExpanded();
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().topLeft());

  core_.eventLog().setOnChange([this] { RenderEventLog(); });
  // Shows what the log held before the callback was set.
  RenderEventLog();
  RenderCount();
}

// Only the log's callback is cleared here; the connection model, a child, clears its own when it
// is destroyed.
MainWindow::~MainWindow() { core_.eventLog().setOnChange(nullptr); }

void MainWindow::BuildConnectionTable() {
  connections_ = ListOf(this, ConnectionTable::kHeading, TwipRect(120, 360, 4815, 3615));
  connectionModel_ = new ConnectionTableModel(core_.connections(), this);
  // The proxy reorders rows for the view only, so a view row is not a model row;
  // SelectedConnections maps back.
  sorted_ = new QSortFilterProxyModel(this);
  sorted_->setSourceModel(connectionModel_);
  // Compares the texts shown, so "10" sorts before "9".
  sorted_->setSortRole(Qt::DisplayRole);
  connections_->setModel(sorted_);
  connections_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  connections_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // A click on a heading sorts by that column's text, always ascending.
  connections_->header()->setSectionsClickable(true);
  connections_->header()->setSortIndicatorShown(false);
  connect(connections_->header(), &QHeaderView::sectionClicked, this,
          [this](int column) { sorted_->sort(column, Qt::AscendingOrder); });
  std::vector<int> widths;
  for (const ListColumn& column : ConnectionTable::kColumns) widths.push_back(column.widthPercent);
  SetColumnWidths(connections_, widths);
  // Both signals have the same signature, so one loop can connect them; RenderCount takes none of
  // their arguments and asks the table for the number.
  for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
    connect(connectionModel_, signal, this, &MainWindow::RenderCount);
}

void MainWindow::BuildQueues(QueueSource& queued, QueueSource& mobiles) {
  Heading(this, QueuedMessages::kHeading, 5040, 1080);
  queued_ = ListOf(this, QueuedMessages::kHeading, TwipRect(5040, 1320, 3015, 2655));
  queuedModel_ = new QueueListModel(queued, QueuedMessages::kColumns, this);
  queued_->setModel(queuedModel_);

  Heading(this, MobileQueue::kHeading, kMobileLeftTwips, 120);
  mobiles_ = ListOf(this, MobileQueue::kHeading, TwipRect(kMobileLeftTwips, 360, 3015, 1215));
  mobileModel_ = new QueueListModel(mobiles, MobileQueue::kColumns, this);
  mobiles_->setModel(mobileModel_);

  queuedMenu_ = new QMenu(this);
  queuedMenu_->setObjectName("mnuQueued");
  deleteQueued_ = queuedMenu_->addAction(text::FromWire(QueuedMessages::kDeleteItem));
  deleteQueued_->setObjectName("mnuDeleteMessage");
  mobileMenu_ = new QMenu(this);
  mobileMenu_->setObjectName("mnuMobile");
  deleteMobile_ = mobileMenu_->addAction(text::FromWire(MobileQueue::kDeleteItem));
  deleteMobile_->setObjectName("mnuDeleteMobileMessage");
  // The entry is looked up when the item is chosen, not when the menu opens, as the queue can
  // change in between.
  connect(deleteQueued_, &QAction::triggered, this,
          [this] { DeleteSelectedEntry(queued_, queuedModel_); });
  connect(deleteMobile_, &QAction::triggered, this,
          [this] { DeleteSelectedEntry(mobiles_, mobileModel_); });

  for (auto [view, model] : {std::pair{queued_, queuedModel_}, std::pair{mobiles_, mobileModel_}}) {
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    SetColumnWidths(view, model->widthPercent());
    // Mouse presses go to the viewport, not to the view, so the filter for the right-click menu
    // sits there.
    view->viewport()->installEventFilter(this);
  }
  connect(queued_, &QTreeView::doubleClicked, this,
          [this](const QModelIndex& index) { ShowQueueEntry(queuedModel_, index); });
}

void MainWindow::BuildButtons() {
  struct Button {
    const char* text;
    const char* tip;
    QRect place;
    void (MainWindow::*action)();
  };
  const Button buttons[] = {
      {"Disconnect", "Reject the selected user(s)", TwipRect(5040, 360, 1455, 255),
       &MainWindow::Disconnect},
      {"Send Message", "Send a Tovalet to the selected recipient(s)",
       TwipRect(6600, 360, 1455, 255), &MainWindow::SendMessage},
      {"Pop-up message", "Pop up a message on the selected user(s)'s machines",
       TwipRect(6600, 720, 1455, 255), &MainWindow::PopupMessage},
  };
  for (const Button& b : buttons) {
    auto* button = new QPushButton(b.text, this);
    // The caption doubles as the object name, so button("Send Message") finds it; a changed
    // caption changes the lookup.
    button->setObjectName(b.text);
    button->setToolTip(b.tip);
    button->setGeometry(b.place);
    connect(button, &QPushButton::clicked, this, b.action);
  }
  expand_ = new QPushButton(this);
  expand_->setObjectName("Expand");
  expand_->setGeometry(TwipRect(360, 4080, 1935, 375));
  expand_->setIconSize(QSize(24, 16));
  connect(expand_, &QPushButton::clicked, this, &MainWindow::ToggleExpanded);

  auto* options = new QPushButton("Options", this);
  options->setObjectName("Options");
  options->setGeometry(TwipRect(3120, 4080, 975, 375));
  // Options and Password only pass the click on; what they open is not decided here.
  connect(options, &QPushButton::clicked, this, &MainWindow::optionsRequested);
  auto* password = new QPushButton("Password", this);
  password->setObjectName("Password");
  password->setToolTip("Set the password the Tovalo2 Manager logs in with");
  password->setGeometry(TwipRect(4170, 4080, 780, 375));
  connect(password, &QPushButton::clicked, this, &MainWindow::passwordRequested);
}

void MainWindow::BuildVersionLines(const QString& versionText) {
  auto* version = new QLabel("Version:", this);
  version->setGeometry(TwipRect(5040, 4080, 840, 195));
  auto* versionValue = new QLabel(versionText, this);
  versionValue->setObjectName("lblVersion");
  versionValue->setGeometry(TwipRect(5880, 4080, 2640, 195));
  auto* usingTitle = new QLabel("Using:", this);
  usingTitle->setGeometry(TwipRect(5040, 4275, 840, 195));
  using_ = new QLabel(this);
  using_->setObjectName("lblUsing");
  using_->setTextFormat(Qt::PlainText);
  using_->setGeometry(TwipRect(5880, 4275, 2640, 195));
  RefreshUsingText();
}

void MainWindow::BuildEventList() {
  events_ = new QListView(this);
  events_->setObjectName("event list");
  events_->setFont(CourierFont(8.25));
  events_->setGeometry(TwipRect(360, 4560, 7815, 1530));
  events_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  events_->setSelectionMode(QAbstractItemView::SingleSelection);
  eventModel_ = new QStringListModel(this);
  events_->setModel(eventModel_);
  // A double-click shows the selected line, or nothing when none is selected.
  connect(events_, &QListView::doubleClicked, this, [this] {
    const QModelIndexList selected = events_->selectionModel()->selectedIndexes();
    prompts_.show(selected.isEmpty() ? QString() : selected.first().data().toString());
  });
}

void MainWindow::BuildStatusBar() {
  statusBar_ = new QWidget(this);
  statusBar_->setObjectName("status bar");
  QPalette palette = statusBar_->palette();
  palette.setColor(QPalette::Window, kPaleBlue);
  statusBar_->setPalette(palette);
  // A plain child widget does not paint its palette's Window colour unless this is set.
  statusBar_->setAutoFillBackground(true);

  auto* degree = new QLabel(DegreeSign(), statusBar_);
  degree->setFont(ArialFont(40, true));
  QPalette white = degree->palette();
  white.setColor(QPalette::WindowText, Qt::white);
  degree->setPalette(white);
  degree->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  degree->setGeometry(4, -12, 40, 64);
  status_ = new QLabel(statusBar_);
  status_->setObjectName("lblStatus");
  status_->setTextFormat(Qt::PlainText);
  status_->setFont(ArialFont(8.25, true));
  managerIcon_ = new QToolButton(statusBar_);
  managerIcon_->setObjectName("Manager icon");
  managerIcon_->setIcon(ManagerIcon());
  managerIcon_->setAutoRaise(true);
  managerIcon_->setToolTip("A Tovalo2 Manager is logged in");
  managerIcon_->hide();
  connect(managerIcon_, &QToolButton::clicked, this, &MainWindow::managerIconClicked);
}

void MainWindow::SetColumnWidths(QTreeView* view, const std::vector<int>& percent) {
  // Shares out the width inside the frame, so the view must have its geometry already. A view 321
  // wide with a 1-pixel frame leaves 319; 50 percent of that is 159, as the division rounds down.
  // Columns that add up to 100 percent therefore never exceed the width.
  const int width = view->width() - 2 * view->frameWidth();
  for (std::size_t i = 0; i < percent.size(); ++i)
    view->setColumnWidth(static_cast<int>(i), width * percent[i] / 100);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int barHeight = Twips(kStatusBarTwips);
  statusBar_->setGeometry(0, height() - barHeight, width(), barHeight);
  // The label ends 44 pixels before the right edge and the icon begins 32 before it: at a width of
  // 600 that is 556 and 568, leaving a gap of 12.
  status_->setGeometry(36, 0, width() - 80, barHeight);
  managerIcon_->setGeometry(width() - 32, 1, 28, barHeight - 2);
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Waits for the first show because it measures where the viewports lie, which their headers
  // affect.
  LetBackgroundThrough();
}

// The lists take the part of the window's background that lies under them.
void MainWindow::LetBackgroundThrough() {
  if (backgroundApplied_) return;
  backgroundApplied_ = true;
  // mobiles_ is left out: it lies outside the window's visible area.
  for (QTreeView* view : {connections_, queued_}) {
    view->ensurePolished();
    QWidget* viewport = view->viewport();
    // The viewport's rectangle in window coordinates cuts out the matching piece, so the marks run
    // on without a break from the form into the list.
    const QRect under(viewport->mapTo(this, QPoint(0, 0)), viewport->size());
    QPalette palette = viewport->palette();
    palette.setBrush(QPalette::Base, background_.copy(under));
    viewport->setPalette(palette);
  }
}

void MainWindow::ToggleExpanded() {
  // No widget is hidden on collapsing. The lower fixed height cuts off what lies below, and
  // resizeEvent moves the status bar to the new bottom edge.
  expanded_ = !expanded_;
  const int heightTwips = expanded_ ? kExpandedHeightTwips : kCollapsedHeightTwips;
  setFixedSize(FramedClientSize(kWidthTwips, heightTwips));
  // The picture shows where the next press goes.
  expand_->setIcon(ArrowIcon(!expanded_));
}

std::vector<ConnectionId> MainWindow::SelectedConnections() const {
  std::vector<int> rows;
  // selectedRows() gives proxy rows in no promised order. Each is mapped to its model row and
  // sorted, so the ids come out in table order whatever the view shows: view rows 0 and 2 that
  // stand for model rows 5 and 1 give the ids of rows 1 and 5. Using view rows directly would pick
  // other connections as soon as a column is sorted.
  for (const QModelIndex& index : connections_->selectionModel()->selectedRows())
    rows.push_back(sorted_->mapToSource(index).row());
  std::sort(rows.begin(), rows.end());
  std::vector<ConnectionId> ids;
  for (int row : rows) ids.push_back(connectionModel_->idAt(row));
  return ids;
}

QString MainWindow::Ask(const QString& prompt) { return prompts_.ask(prompt, "Enter message", {}); }

void MainWindow::Disconnect() {
  std::vector<ConnectionId> ids = SelectedConnections();
  if (!ids.empty()) core_.DisconnectConnections(std::move(ids));
}

void MainWindow::PopupMessage() {
  if (SelectedConnections().empty()) return;
  const QString text = Ask("Enter the pop-up message you would like to send");
  if (text == kCancelled || !Carried(text)) return;
  // The rows selected once the prompt has closed.
  core_.SendPopupToConnections(SelectedConnections(), text::ToWire(text));
}

void MainWindow::SendMessage() {
  if (SelectedConnections().empty()) return;
  const QString text = Ask("Enter the Tovalo2 message you would like to send");
  if (text == kCancelled || !Carried(text)) return;
  // Read again here, as in PopupMessage: connections can come and go while the prompt is open, so
  // the selection tested above may be out of date. The list may be empty by now.
  core_.SendMessageToConnections(SelectedConnections(), text::ToWire(text));
}

bool MainWindow::Carried(const QString& text) {
  // An empty refusal means the text can be carried. Otherwise the operator sees the reason and the
  // caller drops the message.
  const QString refusal = NotCarriedMessage(text);
  if (!refusal.isEmpty()) prompts_.show(refusal);
  return refusal.isEmpty();
}

bool MainWindow::CloseBoxPressed() {
  // Sent before the question, so listeners hear of the press even when the answer is No.
  emit closeBoxPressed();
  if (!prompts_.confirmQuit()) return false;
  // What a write hold kept back must reach config.tvl before the program ends.
  core_.Stop();
  return true;
}

// Qt marks a close that comes from the window system as spontaneous; one made by calling close()
// is not, and the || then skips CloseBoxPressed with its question.
void MainWindow::closeEvent(QCloseEvent* event) {
  // Only the operator's close box asks; any other close ends the Doriradu at once.
  if (!event->spontaneous() || CloseBoxPressed())
    event->accept();
  else
    event->ignore();
}

void MainWindow::SetManagerIconVisible(bool visible) { managerIcon_->setVisible(visible); }

// The tool tip gives the certificate's fingerprint, for users to compare with their own.
void MainWindow::RefreshUsingText() {
  using_->setText(text::FromWire(core_.usingText()));
  const std::string& fingerprint = core_.fingerprint();
  using_->setToolTip(fingerprint.empty()
                         ? QString()
                         : "TLS certificate fingerprint: " + QString::fromStdString(fingerprint));
}

// Looks the button up by the names given in BuildButtons; an unknown name gives nullptr.
QPushButton* MainWindow::button(const QString& objectName) const {
  return findChild<QPushButton*>(objectName);
}

void MainWindow::RenderEventLog() {
  const EventLog& log = core_.eventLog();
  QStringList lines;
  lines.reserve(static_cast<qsizetype>(log.lines().size()));
  for (const std::string& line : log.lines()) lines.push_back(text::FromWire(line));
  // Replacing the list resets the model and so drops the view's selection, which is then set again
  // from the line the log calls selected.
  eventModel_->setStringList(lines);
  if (const auto selected = log.selectedLine()) {
    const QModelIndex index = eventModel_->index(static_cast<int>(*selected));
    events_->setCurrentIndex(index);
    events_->scrollTo(index);
  }
  status_->setText(text::FromWire(log.statusText()));
}

void MainWindow::RenderCount() { count_->setText(QString::number(core_.connections().size())); }

void MainWindow::ShowQueueEntry(QueueListModel* model, const QModelIndex& index) {
  if (!index.isValid()) return;
  // No proxy stands between this list and its model, so the view row is the queue row.
  const std::string text = model->source().DoubleClickText(static_cast<std::size_t>(index.row()));
  if (!text.empty()) prompts_.show(text::FromWire(text));
}

void MainWindow::DeleteSelectedEntry(QTreeView* view, QueueListModel* model) {
  const QModelIndexList selected = view->selectionModel()->selectedRows();
  if (selected.isEmpty()) return;
  model->source().Remove(static_cast<std::size_t>(selected.first().row()));
}

// A right press on a queue selects the entry under the pointer and, when one is selected,
// opens that queue's menu there.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonPress) return QWidget::eventFilter(watched, event);
  auto* press = static_cast<QMouseEvent*>(event);
  if (press->button() != Qt::RightButton) return QWidget::eventFilter(watched, event);
  // The filter sits on two viewports only, so one that is not queued_'s is mobiles_'s.
  QTreeView* view = watched == queued_->viewport() ? queued_ : mobiles_;
  QMenu* menu = view == queued_ ? queuedMenu_ : mobileMenu_;
  const QModelIndex index = view->indexAt(press->position().toPoint());
  // A press on the empty area below the entries keeps the present selection, and the menu then
  // applies to that entry.
  if (index.isValid())
    view->selectionModel()->select(index,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  if (!view->selectionModel()->selectedRows().isEmpty())
    menu->popup(press->globalPosition().toPoint());
  // Ends the press here, so the tree view does not handle it as well; popup() has already returned
  // without waiting for a choice.
  return true;
}

}  // namespace tovalo::doriradu::ui
