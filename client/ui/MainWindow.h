#pragma once
// frmMain: the people lists, the inbox and the queued list, and the status band. Renders the
// core's state; owns no data. Its close box hides it.
#include <QWidget>

class QListWidget;
class QRadioButton;
class QTreeWidget;

namespace tovalo::client {
class ClientCore;
}

namespace tovalo::client::ui {

class StatusBand;

class MainWindow : public QWidget {
  Q_OBJECT
 public:
  explicit MainWindow(const ClientCore& core, QWidget* parent = nullptr);

  void RenderPeople();
  void RenderMessages();
  void SelectInboxEntry(std::size_t index);
  void ShowPersonalList();
  // Lets the window close for good (ExitClient) instead of hiding.
  void AllowClose() { closing_ = true; }

  StatusBand* statusBand() const { return status_; }
  QListWidget* fullList() const { return full_; }
  QListWidget* personalList() const { return personal_; }
  QTreeWidget* inbox() const { return inbox_; }
  QTreeWidget* queued() const { return queued_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  const ClientCore& core_;
  QRadioButton* fullChoice_;
  QRadioButton* personalChoice_;
  QListWidget* full_;      // ListView2
  QListWidget* personal_;  // ListView5
  QTreeWidget* inbox_;     // ListView4
  QTreeWidget* queued_;    // ListView3
  StatusBand* status_;
  bool closing_ = false;
};

}  // namespace tovalo::client::ui
