#pragma once
#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tovalo::install::ui {

// "Tovalo2 Installation": the read-me on a blue gradient. "Install now" is enabled once
// "I've read Readme" was pressed; leaving is asked about unless Install closes the window
// itself after starting the setup program.
class FrmInstall : public QWidget {
  Q_OBJECT
 public:
  struct Actions {
    // Shows the choice window modally; true when the setup program was started.
    std::function<bool(QWidget* parent)> chooseAndInstall;
    // "Do you really want to leave without installing Tovalo2?"; true for Yes.
    std::function<bool(QWidget* parent)> confirmLeave;
  };

  FrmInstall(const QString& readmeText, Actions actions, QWidget* parent = nullptr);

  bool installed() const { return installed_; }

  QPlainTextEdit* readmeBox() const { return txtReadMe; }
  QPushButton* readmeButton() const { return cmdReadme; }
  QPushButton* installButton() const { return cmdInstall; }
  QPushButton* cancelButton() const { return cmdCancel; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void InstallNow();

  Actions actions_;
  bool installed_ = false;
  QPlainTextEdit* txtReadMe;
  QPushButton *cmdReadme, *cmdInstall, *cmdCancel;
};

// The question box of the start window, Yes and No.
bool AskLeave(QWidget* parent);

}  // namespace tovalo::install::ui
