#pragma once
#include <QFrame>
#include <QPointer>
#include <QRect>
#include <QString>

#include "popup/OrvoPopUpExport.h"
#include "popup/PopUpError.h"
#include "popup/PropertyBag.h"
#include "popup/cSubclass.h"

class QLabel;

namespace tovalo::popup {

class ComboArrow;
class PopUpWindow;

// A combo-box-like strip, a text and a drop-down arrow, that opens a borderless pop-up just
// below itself (above when the screen has no room below) and shows in it another control of
// its form, named by CtrlName. The pop-up closes when the program asks, when the user clicks
// anywhere outside it, or when the control itself receives the focus.
//
// Failures reach the caller as PopUpError: a PopWidth or PopHeight below 240 (380, the old
// value stays), a CtrlName that names no control of the form (730, from ShowPopUp, with the
// pop-up already open and empty).
class ORVOPOPUP_EXPORT PopUp : public QFrame {
  Q_OBJECT
  Q_PROPERTY(int PopWidth READ PopWidth WRITE setPopWidth)
  Q_PROPERTY(int PopHeight READ PopHeight WRITE setPopHeight)
  Q_PROPERTY(QString Text READ Text WRITE setText)
  Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
  Q_PROPERTY(int ItemData READ ItemData WRITE setItemData)
  Q_PROPERTY(QString CtrlName READ CtrlName WRITE setCtrlName)

 public:
  static constexpr int kMinimumPopSize = 240;  // twips
  static constexpr int kHeight = 21;           // pixels

  explicit PopUp(QWidget* parent = nullptr);
  ~PopUp() override;

  // Shows the control's credits in an information box.
  void About();
  // Closes the pop-up and raises AfterPopUp; nothing when it is not open.
  void ClosePopUp();

  QString CtrlName() const { return ctrlName_; }
  void setCtrlName(const QString& sName);
  // The control's own enabled state (not the one it takes from a disabled form).
  bool Enabled() const;
  void setEnabled(bool Mode);
  int ItemData() const { return itemData_; }
  void setItemData(int NewValue);
  int PopWidth() const { return popWidth_; }
  void setPopWidth(int NewWidth);
  int PopHeight() const { return popHeight_; }
  void setPopHeight(int NewHeight);
  // Opens the pop-up (nothing when it is open already).
  void ShowPopUp();
  QString Text() const;
  void setText(const QString& stxt);
  // Closes the pop-up without raising AfterPopUp; also what the control's own receiving of
  // the focus does.
  void UserControl_EnterFocus();

  // The saved properties, read without the 240 check, and written in the order PopWidth,
  // PopHeight, Text, Enabled, ItemData, CtrlName. A value of the wrong kind fails the read
  // (13, or 6 for a number out of range) and changes nothing.
  void ReadProperties(const PropertyBag& PropBag);
  void WriteProperties(PropertyBag& PropBag) const;

  bool IsOpen() const { return !popUpWindow_.isNull(); }
  // The open pop-up window and the control shown in it; nullptr when there is none.
  QWidget* PopUpWindowHandle() const;
  QWidget* ShownControl() const { return shownControl_; }

 signals:
  void Change();
  void BeforePopUp();
  void AfterPopUp();
  // A property was written; a host that saves the properties saves them again.
  void PropertyChanged(const QString& PropertyName);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void LayoutParts();
  // The form's control named CtrlName, never this control, its parts or a widget holding it.
  QWidget* FindFormControl(const QString& name) const;
  void ShowInPopUp(QWidget* control);
  void GiveBackShownControl();
  void OnWatchedEvent(QEvent* Msg, bool* Result);

  QLabel* label1_;
  ComboArrow* picture1_;
  cSubclass mSubclass;

  int popWidth_ = kMinimumPopSize;
  int popHeight_ = kMinimumPopSize;
  int itemData_ = 0;
  QString ctrlName_;

  QPointer<PopUpWindow> popUpWindow_;
  QPointer<QWidget> shownControl_;
  // Where the shown control came from, so closing puts it back.
  QPointer<QWidget> shownControlParent_;
  QRect shownControlGeometry_;
  bool closingOnFocus_ = false;
  bool pressedOnText_ = false;
};

}  // namespace tovalo::popup
