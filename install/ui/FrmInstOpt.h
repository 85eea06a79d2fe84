#pragma once
#include <QDialog>

#include <functional>
#include <optional>

#include "install/core/InstallChoice.h"
#include "install/core/SetupListWriter.h"

class QCheckBox;
class QPushButton;
class QToolButton;

namespace tovalo::platform {
class SettingsStore;
}

namespace tovalo::install::ui {

// What the address window gave back (see FrmAddr).
struct AddressAnswer {
  std::optional<QString> address, port, tlsPort;
};

// What the choice window needs from outside.
struct ChoiceServices {
  std::function<QString()> computerName;
  std::function<AddressAnswer(QWidget* parent)> askAddress;
  // Writes setup.lst and starts the setup program; empty on success, else the error.
  std::function<QString(const SetupSelection&)> runInstall;
  std::function<void(QWidget* parent, const QString& text)> showError;
};

// "Select Tovalo2 Installation": Full, Manager or Client, the two Startup boxes and
// "Install". Accepted once the setup program has been started (the installed flag).
class FrmInstOpt : public QDialog {
  Q_OBJECT
 public:
  FrmInstOpt(platform::SettingsStore& store, ChoiceServices services, QWidget* parent = nullptr);

  Choice choice() const { return view_.choice; }

  QToolButton* fullButton() const { return cmdFull; }
  QToolButton* managerButton() const { return cmdManager; }
  QToolButton* clientButton() const { return cmdClient; }
  QCheckBox* autoClientBox() const { return chkAutoClient; }
  QCheckBox* autoDoriraduBox() const { return chkAutoPost; }
  QPushButton* runButton() const { return cmdRun; }
  QPushButton* cancelButton() const { return cmdCancel; }

 private:
  void Choose(Choice choice);
  void AskAddressIfNeeded(Choice choice);
  void Store(const QString& key, const QString& value);
  // Tls=true and the TLS port: the one given, else the default one (kept when one is stored
  // and defaultPort is false).
  void StoreEncrypted(bool defaultPort, const std::optional<QString>& given = std::nullopt);
  void ShowView();
  void Run();

  platform::SettingsStore& store_;
  ChoiceServices services_;
  ChoiceView view_;
  QString serverName_, serverPort_;
  QToolButton *cmdFull, *cmdManager, *cmdClient;
  QCheckBox *chkAutoClient, *chkAutoPost;
  QPushButton *cmdRun, *cmdCancel;
};

}  // namespace tovalo::install::ui
