#pragma once
#include <QWidget>

#include <string>

#include "manager/core/ManagerCore.h"
#include "manager/ui/Dialogs.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace tovalo::manager::ui {

// frmMain: the login panel, then the tabs. It renders the core's state and hands every
// click and key to the core; it owns no data.
class MainWindow : public QWidget {
  Q_OBJECT

 public:
  MainWindow(ManagerCore& core, Dialogs& dialogs, QWidget* parent = nullptr);

  // Start: the login panel with the stored name and port, the focus in "Password".
  void SetLogin(const QString& serverName, const QString& managerPort);
  void SetAbout(const QString& version, const QString& buildDate);
  // The login panel says whether the connection to the Doriradu is encrypted.
  void ShowEncryption(bool encrypted);
  QString encryption() const;

  // ---- What the core shows ----
  void ShowLoginStatus(const QString& text);
  void SelectLoginBox(LoginBox box);
  void ShowLoginAttempt(bool underWay);
  void ShowTabPanel();
  void ShowLoginPanel();
  void ShowStatus(const QString& text, bool red);
  void EnableEditing(bool on);
  void RenderDirectory();  // both grids, "Current" and the settings boxes
  void RenderConnected();
  void SetLoginPassword(const QString& password);

  QString loginStatus() const;

 signals:
  void CloseRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildLoginPanel();
  void BuildTabPanel();
  QWidget* BuildUsersTab();
  QWidget* BuildWorkstationsTab();
  QWidget* BuildDetailsTab();
  void RenderSettings();
  void UpdateDisconnect();
  QString SelectedKey(QTableWidget* grid) const;

  void OnConnect();
  void OnAddUser();
  void OnRemoveUser();
  void OnDisconnect();
  void OnSetUserPassword();
  void BeginAliasEdit(int row);
  void CommitAlias(bool byEnter);
  void EndAliasEdit();
  void AbandonAliasEdit();
  // False, after saying which characters, when the box holds text the wire cannot carry.
  bool Carried(QLineEdit* box);
  void OnAddWorkstation();
  void OnRemoveWorkstation();
  void OnChangePassword();
  void ShowRefusal(const Refusal& refusal);

  ManagerCore& core_;
  Dialogs& dialogs_;
  bool rendering_ = false;  // settings boxes set from the core are no edits
  bool editingOn_ = false;
  std::string aliasLogin_;  // the row txtAlias edits; empty when hidden
  bool committing_ = false;

  QFrame* fraLogin_;
  QLineEdit* txtServerName_;
  QLineEdit* txtServerPort_;
  QLineEdit* txtPassword_;
  QPushButton* cmdConnect_;
  QPushButton* cmdCancelLogin_;
  QLabel* lblLoginStatus_;
  QLabel* lblEncryption_;

  QWidget* tabPanel_;
  QTabWidget* tabMain_;
  QLabel* lblStatus_;
  QPushButton* cmdExit_;
  QPushButton* cmdCancel_;
  QPushButton* cmdApply_;

  QTableWidget* grdUsers_;
  QLineEdit* txtAlias_;
  QPushButton* cmdAddUser_;
  QPushButton* cmdRemoveUser_;
  QPushButton* cmdDisconnect_;
  QPushButton* cmdSetPassword_;
  QLabel* lblCurrent_;

  QTableWidget* grdWorkstations_;
  QPushButton* cmdAddWorkstation_;
  QPushButton* cmdRemoveWorkstation_;
  QCheckBox* chkWorkstations_;

  QLabel* lblServerIp_;
  QLineEdit* txtClientPort_;
  QPushButton* cmdChangePassword_;
  QCheckBox* chkBeep_;
  QPushButton* cmdOptionsDump_;
  QLabel* lblVersion_;
  QLabel* lblBuildDate_;
};

}  // namespace tovalo::manager::ui
