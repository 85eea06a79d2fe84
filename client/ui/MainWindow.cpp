#include "client/ui/MainWindow.h"

#include <algorithm>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "client/core/ClientCore.h"
#include "client/ui/ColourPalette.h"
#include "client/ui/ComposePanel.h"
#include "client/ui/Look.h"
#include "client/ui/MainWindowLook.h"
#include "client/ui/MessageListView.h"
#include "client/ui/MessageMenus.h"
#include "client/ui/OptionsPanel.h"
#include "client/ui/StatusBand.h"
#include "client/ui/SysTray.h"
#include "common/platform/Twips.h"
#include "common/text/UiText.h"

namespace tovalo::client::ui {
namespace {


// The label over the inbox or the queued list; its tip tells what the list holds.
QLabel* ListLabel(const QString& text, const QString& tip) {
  auto* label = new QLabel(text);
  label->setObjectName("Label" + text);
  label->setToolTip(tip);
  return label;
}

void ShowButtonState(QToolButton& button, bool expanded) {
  button.setIcon(
      button.style()->standardIcon(expanded ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown));
  button.setToolTip(expanded ? "Shrink the Tovalo2 window" : "Expand the Tovalo2 window");
}

// lstImages 3 and 4: the options button's closed and open pictures.
QIcon OptionsImage(bool open) {
  QPixmap picture(16, 16);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor ink = open ? QColor(Qt::white) : QColor(0, 64, 160);
  if (open) {
    painter.setBrush(QColor(0, 64, 160));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(0, 0, 16, 16), 3, 3);
  }
  painter.setPen(QPen(ink, 1.5));
  for (int row = 0; row < 3; ++row)
    painter.drawLine(QPointF(3, 4 + row * 4), QPointF(13, 4 + row * 4));
  painter.setBrush(ink);
  painter.setPen(Qt::NoPen);
  const int knobs[] = {10, 5, 8};  // a slider's knob on each line
  for (int row = 0; row < 3; ++row) painter.drawEllipse(QPointF(knobs[row], 4 + row * 4), 1.8, 1.8);
  painter.end();
  return QIcon(picture);
}

}  // namespace

// imgIcon: the program's picture in the tray.
QIcon ProgramIcon() {
  QPixmap picture(32, 32);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(0, 64, 160));
  painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
  painter.setPen(Qt::white);
  painter.setFont(ArialFont(13, true));
  painter.drawText(picture.rect(), Qt::AlignCenter, "T2");
  painter.end();
  return QIcon(picture);
}

MainWindow::MainWindow(const ClientCore& core, SysTray* tray, QWidget* parent)
    : QWidget(parent), core_(core) {
  setObjectName("frmMain");
  setWindowTitle(text::FromWire(core.caption()));
  resize(Twips(9000), Twips(3795));  // starts collapsed

  compose_ = new ComposePanel(core.fullList(), core.personalList());
  inbox_ = new MessageListView(core.inbox(), "ListView4", "From", 1);
  queued_ = new MessageListView(core.queued(), "ListView3", "To", 0);
  mnuInbox_ = MakeInboxMenu(this);
  mnuQueued_ = MakeQueuedMenu(this);
  status_ = new StatusBand;

  command2_ = new QToolButton;
  command2_->setObjectName("Command2");
  ShowButtonState(*command2_, false);
  connect(command2_, &QToolButton::clicked, this, &MainWindow::ToggleCollapse);
  stepTimer_ = new QTimer(this);
  stepTimer_->setInterval(10);
  connect(stepTimer_, &QTimer::timeout, this, &MainWindow::StepHeight);

  hostBox_ = new OptionsPanel;
  command8_ = new QToolButton;
  command8_->setObjectName("Command8");
  picture4_ = new ColourPalette(this);
  picture4_->hide();  // shown only inside a colour picker's pop-up
  hostBox_->AttachPalette(picture4_);

  auto* top = new QHBoxLayout;
  top->addStretch();
  top->addWidget(command8_);
  top->addWidget(command2_);
  auto* right = new QVBoxLayout;
  right->addLayout(top);
  right->addWidget(ListLabel("Inbox",
                             "Messages that you receive are stored here. Right click on a "
                             "message for further options."));
  right->addWidget(inbox_);
  right->addWidget(ListLabel("Queued",
                             "Messages queued for later sending are stored here. Right click "
                             "on a message for further options."));
  right->addWidget(queued_);
  auto* lists = new QHBoxLayout;
  lists->setContentsMargins(Twips(90), 0, Twips(90), 0);
  lists->setSpacing(Twips(90));
  right->setSpacing(Twips(45));
  lists->addWidget(compose_, 1);
  lists->addLayout(right, 2);
  auto* all = new QVBoxLayout(this);
  all->setContentsMargins(0, 0, 0, 0);
  all->setSpacing(0);  // the panel adds exactly the height an expanded window gains
  all->addLayout(lists, 1);
  all->addWidget(hostBox_);  // the lower part of an expanded window
  all->addWidget(status_);
  for (MessageListView* list : {inbox_, queued_}) {
    // Date/Time 50 %, From/To 20 %, Message 29 % of the list's width.
    const int width = Twips(9000) * 2 / 3;
    list->setColumnWidth(0, width * 50 / 100);
    list->setColumnWidth(1, width * 20 / 100);
    list->setColumnWidth(2, width * 29 / 100);
  }
  SetOptionsPanelShown(false);
  // The pattern is painted for the expanded window, and every control takes the skin.
  resize(Twips(9000), Twips(kExpandedHeight));
  background_ = PaintLogoBackground(*this, 15, 50);
  ApplyControlLook(*this, status_);
  for (const char* name : {"Option1", "Option2"})
    if (auto* button = findChild<QWidget*>(name)) ApplyOptionButtonLook(*button);
  resize(Twips(9000), Twips(kCollapsedHeight));
  // A list that moves or changes size shows the piece of the pattern under it again.
  for (QAbstractScrollArea* list :
       std::initializer_list<QAbstractScrollArea*>{fullList(), personalList(), inbox_, queued_}) {
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
  }

  const QIcon icon = ProgramIcon();
  setWindowIcon(icon);
  // The icon made at start-up, before the first dialog, or one of its own.
  M_SysTray = tray != nullptr ? tray : new SysTray(icon, "Tovalo2", this);
  M_SysTray->setParent(this);
  M_SysTray->AddMenuItem("Show/Hide Tovalo2", "showhide", true);
  M_SysTray->AddMenuItem("&About Tovalo2", "about", false);
  M_SysTray->AddMenuItem("-", "sep1", false);
  M_SysTray->AddMenuItem("E&xit Tovalo2", "exit", false);
  M_SysTray->IconHandle(icon);
  M_SysTray->ToolTip("Tovalo2");
}

void MainWindow::UpdateTrayIcon(const QString& toolTipText) { M_SysTray->ToolTip(toolTipText); }

// The height last set in twips while the window still has it; else what the window has now.
int MainWindow::HeightTwips() const {
  return Twips(heightTwips_) == height() ? heightTwips_ : platform::PixelsToTwips(height());
}

bool MainWindow::IsCollapsed() const {
  return !stepper_.running() && WindowStepper::IsCollapsed(HeightTwips());
}

// Mid-move the window is not collapsed: a click then collapses from where it is.
void MainWindow::ToggleCollapse() {
  stepper_.Start(stepper_.running() ? std::max(HeightTwips(), kCollapsedHeight + 1)
                                    : HeightTwips());
  // The panel goes with the lower part, before the lists would be squeezed under it.
  if (!stepper_.expanding()) SetOptionsPanelShown(false);
  stepTimer_->start();
  StepHeight();
}

void MainWindow::Expand() {
  if (IsCollapsed()) ToggleCollapse();
}

void MainWindow::SetOptionsPanelShown(bool shown) {
  hostBox_->setVisible(shown);
  if (shown) hostBox_->raise();
  // The window's least height follows at once, so the next step can already take it lower.
  if (layout() != nullptr) layout()->activate();
  command8_->setIcon(OptionsImage(shown));
  command8_->setToolTip(shown ? "Close the Tovalo2 Options menu" : "Open the Tovalo2 Options menu");
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ShowListBackgrounds();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize || event->type() == QEvent::Move) ShowListBackgrounds();
  return QWidget::eventFilter(watched, event);
}

void MainWindow::ShowListBackgrounds() {
  if (background_.isNull()) return;  // still being built
  ApplyListBackgrounds(*this, background_, {fullList(), personalList(), inbox_, queued_});
}

void MainWindow::StepHeight() {
  const std::optional<int> twips = stepper_.Next();
  if (!twips) {
    stepTimer_->stop();
    return;
  }
  heightTwips_ = *twips;
  resize(width(), Twips(*twips));
  if (stepper_.running()) return;
  stepTimer_->stop();
  ShowButtonState(*command2_, stepper_.expanding());
  emit expandedChanged(stepper_.expanding());
}

void MainWindow::RenderPeople() { compose_->RefreshPeople(); }

QListView* MainWindow::fullList() const { return compose_->fullList(); }

QListView* MainWindow::personalList() const { return compose_->personalList(); }

void MainWindow::closeEvent(QCloseEvent* event) {
  if (closing_) {
    M_SysTray->Unload();
    event->accept();
    return;
  }
  // The close box only hides the window; the client stays in the notification area.
  event->ignore();
  if (trayAvailable_) {
    hide();
  } else {
    showMinimized();
  }
}

}  // namespace tovalo::client::ui
