#pragma once
// frmMsgBox: a text with OK, or with Yes and No; frmInput: a prompt, a text, OK and Cancel.
// Both are modal, centred, topmost and wear the logo pattern.
#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace tovalo::client::ui {

inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;
inline const QString kCancelled = QStringLiteral("*cancelled*");

struct MessageBoxRequest {
  QString text;
  bool yesNo = false;
  QString caption;
  bool icon = false;
  bool scrolling = false;
};

class MessageBoxDialog : public QDialog {
  Q_OBJECT
 public:
  explicit MessageBoxDialog(const MessageBoxRequest& request, QWidget* parent = nullptr);
  int answer() const { return answer_; }
  // The frame's close box and Escape: No where Yes/No was asked, OK otherwise.
  void reject() override;

  QLabel* label() const { return label_; }
  QPlainTextEdit* scrollingText() const { return text_; }
  QLabel* image() const { return image_; }

 private:
  void Answer(int answer);

  bool yesNo_;
  int answer_ = kAnswerOk;
  QLabel* label_;
  QPlainTextEdit* text_;
  QLabel* image_;
};

// Shows the box and gives 1 (OK), 6 (Yes) or 7 (No).
int ShowMessageBox(const MessageBoxRequest& request, QWidget* parent = nullptr);
// How the windows ask: the real box, or a stand-in in tests.
using MessageBoxFn = std::function<int(const MessageBoxRequest&)>;
MessageBoxFn RealMessageBox();

class InputBoxDialog : public QDialog {
  Q_OBJECT
 public:
  InputBoxDialog(const QString& prompt, const QString& caption, const QString& defaultText,
                 QWidget* parent = nullptr);
  QString answer() const { return answer_; }
  // Cancel, Escape and the close box.
  void reject() override;
  QLineEdit* text() const { return text_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QString answer_ = kCancelled;
  QLineEdit* text_;
};

// The typed text, or "*cancelled*".
QString ShowInputBox(const QString& prompt, const QString& caption, const QString& defaultText,
                     QWidget* parent = nullptr);
// How the windows ask for a text: the real box, or a stand-in in tests.
using InputBoxFn =
    std::function<QString(const QString& prompt, const QString& caption, const QString& text)>;
InputBoxFn RealInputBox();

}  // namespace tovalo::client::ui
