#include "popup/PopUp.h"

#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStyle>
#include <QtGlobal>
#include <cmath>
#include <limits>
#include <utility>

#include "common/platform/Twips.h"
#include "popup/ComboArrow.h"
#include "popup/PopUpPlacement.h"
#include "popup/PopUpWindow.h"

namespace tovalo::popup {
namespace {

using platform::TwipsToPixels;

const QString kPopWidth = QStringLiteral("PopWidth");
const QString kPopHeight = QStringLiteral("PopHeight");
const QString kText = QStringLiteral("Text");
const QString kEnabled = QStringLiteral("Enabled");
const QString kItemData = QStringLiteral("ItemData");
const QString kCtrlName = QStringLiteral("CtrlName");

PopUpError TypeMismatch() { return PopUpError(kTypeMismatch, QStringLiteral("Type mismatch")); }
PopUpError Overflow() { return PopUpError(kOverflow, QStringLiteral("Overflow")); }

// A whole number from a saved value: numbers and numeric texts, rounded to the nearest
// whole number; anything else is a type mismatch, a number beyond 32 bits an overflow.
int ReadWholeNumber(const PropertyBag& bag, const QString& name, int defaultValue) {
  const QVariant value = bag.ReadProperty(name, defaultValue);
  bool ok = false;
  double number = 0;
  if (value.typeId() == QMetaType::Bool) {
    number = value.toBool() ? 1 : 0;  // the bag may hold a flag where a number belongs
    ok = true;
  } else if (value.typeId() == QMetaType::QString) {
    const QString text = value.toString().trimmed();
    const qlonglong whole = text.toLongLong(&ok);
    number = ok ? static_cast<double>(whole) : text.toDouble(&ok);
  } else if (value.canConvert<double>()) {
    number = value.toDouble(&ok);
  }
  if (!ok || !std::isfinite(number)) throw TypeMismatch();
  const double rounded = std::nearbyint(number);
  if (rounded < std::numeric_limits<int>::min() || rounded > std::numeric_limits<int>::max()) {
    throw Overflow();
  }
  return static_cast<int>(rounded);
}

bool ReadFlag(const PropertyBag& bag, const QString& name, bool defaultValue) {
  const QVariant value = bag.ReadProperty(name, defaultValue);
  if (value.typeId() == QMetaType::Bool) return value.toBool();
  if (value.typeId() == QMetaType::QString) {
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
  }
  return ReadWholeNumber(bag, name, defaultValue) != 0;
}

QString ReadText(const PropertyBag& bag, const QString& name, const QString& defaultValue) {
  const QVariant value = bag.ReadProperty(name, defaultValue);
  if (value.typeId() == QMetaType::QStringList || !value.canConvert<QString>()) {
    throw TypeMismatch();
  }
  return value.toString();
}

// True while the widget deletes its children (as it ends): the slots of those already
// deleted are empty.
bool IsEndingItsChildren(const QWidget& widget) { return widget.children().contains(nullptr); }

// The width of a vertical scroll bar's arrow, which the drop-down arrow takes.
int ArrowWidth(const QWidget& widget) {
  return widget.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &widget);
}

}  // namespace

PopUp::PopUp(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("PopUp"));
  setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
  setFocusPolicy(Qt::StrongFocus);

  label1_ = new QLabel(this);
  label1_->setObjectName(QStringLiteral("Label1"));
  label1_->setTextFormat(Qt::PlainText);
  label1_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  label1_->setIndent(2);
  label1_->setAutoFillBackground(true);
  label1_->setBackgroundRole(QPalette::Base);
  // Clicks on the text are the control's own.
  label1_->setAttribute(Qt::WA_TransparentForMouseEvents);

  picture1_ = new ComboArrow(this);
  connect(picture1_, &ComboArrow::clicked, this, [this] {
    try {
      ShowPopUp();
    } catch (const PopUpError& error) {
      qWarning("PopUp %s: %s", qPrintable(objectName()), error.what());
    }
  });

  connect(&mSubclass, &cSubclass::WndProc, this, &PopUp::OnWatchedEvent);

  setFixedHeight(kHeight);
  setMinimumWidth(ArrowWidth(*this) + 30);
  LayoutParts();
}

PopUp::~PopUp() {
  // Gone with its form or alone: the shown control goes home, the pop-up goes away, and the
  // host hears nothing more from a control that is ending.
  if (!IsOpen()) return;
  PopUpWindow* window = popUpWindow_;
  popUpWindow_ = nullptr;
  mSubclass.setHWnd(nullptr);
  GiveBackShownControl();
  window->hide();
  window->deleteLater();
}

void PopUp::About() {
  QMessageBox::about(this, QStringLiteral("About OrvoPopUp"),
                     QStringLiteral("OrvoPopUp %1\n\nThe PopUp drop-down control of Tovalo2: a "
                                    "strip with a text and an arrow that shows another "
                                    "control of its form in a pop-up.")
                         .arg(QStringLiteral(ORVOPOPUP_VERSION)));
}

void PopUp::setCtrlName(const QString& sName) {
  ctrlName_ = sName;
  emit PropertyChanged(kCtrlName);
}

bool PopUp::Enabled() const { return !testAttribute(Qt::WA_ForceDisabled); }

void PopUp::setEnabled(bool Mode) {
  QFrame::setEnabled(Mode);
  emit PropertyChanged(kEnabled);
  update();
  picture1_->update();
}

void PopUp::setItemData(int NewValue) {
  itemData_ = NewValue;
  emit PropertyChanged(kItemData);
}

void PopUp::setPopWidth(int NewWidth) {
  if (NewWidth < kMinimumPopSize) throw PopUpError::InvalidPropertyValue();
  popWidth_ = NewWidth;
  emit PropertyChanged(kPopWidth);
}

void PopUp::setPopHeight(int NewHeight) {
  if (NewHeight < kMinimumPopSize) throw PopUpError::InvalidPropertyValue();
  popHeight_ = NewHeight;
  emit PropertyChanged(kPopHeight);
}

QString PopUp::Text() const { return label1_->text(); }

void PopUp::setText(const QString& stxt) {
  label1_->setText(stxt);
  emit PropertyChanged(kText);
  emit Change();
}

void PopUp::ShowPopUp() {
  if (IsOpen()) return;
  emit BeforePopUp();
  if (IsOpen()) return;  // a BeforePopUp handler opened it already
  picture1_->setEnabled(false);

  const QRect controlOnScreen(mapToGlobal(QPoint(0, 0)), size());
  const QScreen* screen = this->screen();
  const QRect screenRect = screen != nullptr ? screen->geometry() : QRect(0, 0, 640, 480);
  auto* window = new PopUpWindow(this);
  window->setGeometry(PlacePopUp(controlOnScreen, popWidth_, popHeight_, screenRect));
  popUpWindow_ = window;
  window->show();

  // A dismissal of the pop-up by the toolkit (a click outside it, Esc) arrives as its close.
  mSubclass.setHWnd(window);
  mSubclass.setMessages(QEvent::Close, true);

  if (ctrlName_.isEmpty()) return;
  QWidget* control = FindFormControl(ctrlName_);
  if (control == nullptr) throw PopUpError::ControlNotFound(ctrlName_);
  ShowInPopUp(control);
}

void PopUp::ClosePopUp() {
  if (!IsOpen()) return;
  // Marked closed before the window goes, since hiding it hands the focus back, and the
  // focus coming back to this control closes the pop-up too.
  PopUpWindow* window = popUpWindow_;
  popUpWindow_ = nullptr;
  GiveBackShownControl();
  mSubclass.setHWnd(nullptr);
  window->hide();
  // Deleted later: the close may come from inside the window's own events, or from the
  // shown control's mouse press.
  window->deleteLater();
  picture1_->setEnabled(true);
  if (!closingOnFocus_) emit AfterPopUp();
}

void PopUp::UserControl_EnterFocus() {
  // Kept as it was, not cleared: closing hands the focus back to this control, which comes
  // here again while the first close still runs.
  const QScopedValueRollback<bool> onFocus(closingOnFocus_, true);
  ClosePopUp();
}

void PopUp::ReadProperties(const PropertyBag& PropBag) {
  const int popWidth = ReadWholeNumber(PropBag, kPopWidth, kMinimumPopSize);
  const int popHeight = ReadWholeNumber(PropBag, kPopHeight, kMinimumPopSize);
  const QString text = ReadText(PropBag, kText, QString());
  const bool enabled = ReadFlag(PropBag, kEnabled, true);
  const int itemData = ReadWholeNumber(PropBag, kItemData, 0);
  const QString ctrlName = ReadText(PropBag, kCtrlName, QString());
  popWidth_ = popWidth;
  popHeight_ = popHeight;
  label1_->setText(text);
  QFrame::setEnabled(enabled);
  itemData_ = itemData;
  ctrlName_ = ctrlName;
  update();
}

void PopUp::WriteProperties(PropertyBag& PropBag) const {
  PropBag.WriteProperty(kPopWidth, popWidth_);
  PropBag.WriteProperty(kPopHeight, popHeight_);
  PropBag.WriteProperty(kText, Text());
  PropBag.WriteProperty(kEnabled, Enabled());
  PropBag.WriteProperty(kItemData, itemData_);
  PropBag.WriteProperty(kCtrlName, ctrlName_);
}

QWidget* PopUp::PopUpWindowHandle() const { return popUpWindow_.data(); }

void PopUp::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  LayoutParts();
}

void PopUp::focusInEvent(QFocusEvent* event) {
  QFrame::focusInEvent(event);
  UserControl_EnterFocus();
}

void PopUp::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QFrame::mousePressEvent(event);
    return;
  }
  pressedOnText_ = true;
}

void PopUp::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QFrame::mouseReleaseEvent(event);
    return;
  }
  const bool click = pressedOnText_ && rect().contains(event->position().toPoint());
  pressedOnText_ = false;
  if (!click) return;
  try {
    ShowPopUp();
  } catch (const PopUpError& error) {
    // A click has no caller to hand the error to.
    qWarning("PopUp %s: %s", qPrintable(objectName()), error.what());
  }
}

void PopUp::LayoutParts() {
  const QRect inner = contentsRect();
  const int arrowWidth = ArrowWidth(*this);
  const int labelWidth = qMax(0, inner.width() - arrowWidth);
  label1_->setGeometry(inner.x(), inner.y(), labelWidth, inner.height());
  picture1_->setGeometry(inner.x() + labelWidth, inner.y(), arrowWidth, inner.height());
}

QWidget* PopUp::FindFormControl(const QString& name) const {
  const QWidget* form = window();
  const auto candidates = form->findChildren<QWidget*>(name);
  for (QWidget* candidate : candidates) {
    if (candidate == this || candidate->isWindow()) continue;
    if (candidate->isAncestorOf(this) || isAncestorOf(candidate)) continue;
    return candidate;
  }
  return nullptr;
}

void PopUp::ShowInPopUp(QWidget* control) {
  shownControl_ = control;
  shownControlParent_ = control->parentWidget();
  shownControlGeometry_ = control->geometry();
  control->setParent(popUpWindow_);
  control->setGeometry(0, 0, qMax(0, TwipsToPixels(popWidth_)), qMax(0, TwipsToPixels(popHeight_)));
  control->show();
}

void PopUp::GiveBackShownControl() {
  QWidget* control = shownControl_;
  shownControl_ = nullptr;
  if (control == nullptr) return;
  control->hide();
  // A widget that is ending takes no new child; the control then stays in the pop-up
  // window and ends with it, as it would have ended with its form.
  QWidget* home = nullptr;
  if (!shownControlParent_.isNull() && !IsEndingItsChildren(*shownControlParent_)) {
    home = shownControlParent_;
  } else if (!IsEndingItsChildren(*window())) {
    home = window();
  }
  shownControlParent_ = nullptr;
  if (home == nullptr || home == this) return;
  control->setParent(home);
  control->setGeometry(shownControlGeometry_);
}

void PopUp::OnWatchedEvent(QEvent* Msg, bool* Result) {
  if (Msg->type() == QEvent::Close) {
    ClosePopUp();  // *Result stays false: the window goes on to close as it would
    return;
  }
  *Result = mSubclass.CallWndProc(Msg);
}

}  // namespace tovalo::popup
