#pragma once
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tovalo::doriradu::ui {

// What the prompt returns when the operator cancels; callers treat it as a cancel.
inline constexpr const char* kCancelled = "*cancelled*";

// The one-line text prompt: a prompt, a text box, "OK" and "Cancel". OK gives the box's
// text; Cancel, Esc and the close box give "*cancelled*".
class InputBox : public QDialog {
  Q_OBJECT
 public:
  InputBox(const QString& prompt, const QString& title, const QString& startText,
           QWidget* parent = nullptr);

  // The answer once the box has closed; "*cancelled*" until OK was pressed.
  QString answer() const { return answer_; }

  QLineEdit* textBox() const { return text_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* prompt_;
  QLineEdit* text_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QString answer_{kCancelled};
};

// Shows the prompt modally and returns the text typed or "*cancelled*".
QString ShowInputBox(const QString& prompt, const QString& title, const QString& startText,
                     QWidget* parent = nullptr);

}  // namespace tovalo::doriradu::ui
