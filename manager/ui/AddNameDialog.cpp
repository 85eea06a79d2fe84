#include "manager/ui/AddNameDialog.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/text/UiText.h"
#include "manager/ui/Look.h"

namespace tovalo::manager::ui {

AddNameDialog::AddNameDialog(Dialogs::AddUserCheck check, Show show, QWidget* parent)
    : QDialog(parent), check_(std::move(check)), show_(std::move(show)) {
  setObjectName("frmAddName");
  setWindowTitle("Add a user");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFont(SansFont(8.25));
  setFixedSize(300, 110);
  auto* nameLabel = new QLabel("User name", this);
  nameLabel->setGeometry(10, 12, 80, 20);
  txtUserName_ = new QLineEdit(this);
  txtUserName_->setObjectName("txtUserName");
  txtUserName_->setGeometry(95, 10, 195, 22);
  auto* aliasLabel = new QLabel("Alias", this);
  aliasLabel->setGeometry(10, 42, 80, 20);
  txtAlias_ = new QLineEdit(this);
  txtAlias_->setObjectName("txtAlias");
  txtAlias_->setGeometry(95, 40, 195, 22);
  chkSms_ = new QCheckBox("Allow SMS", this);  // never shown
  chkSms_->setObjectName("chkSms");
  chkSms_->hide();
  auto* add = new QPushButton("Add", this);
  add->setObjectName("cmdAdd");
  add->setGeometry(130, 75, 75, 25);
  add->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("cmdCancel");
  cancel->setGeometry(215, 75, 75, 25);
  connect(add, &QPushButton::clicked, this, &AddNameDialog::OnAdd);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(txtUserName_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!aliasTyped_) txtAlias_->setText(text);
  });
  txtUserName_->installEventFilter(this);
  txtAlias_->installEventFilter(this);
}

bool AddNameDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == txtUserName_ && key->text() == " ") return true;  // no blanks in a login
    if (watched == txtAlias_ && !key->text().isEmpty()) aliasTyped_ = true;
  }
  return QDialog::eventFilter(watched, event);
}

void AddNameDialog::OnAdd() {
  AddUserResult user{text::ToWire(txtUserName_->text()), text::ToWire(txtAlias_->text()),
                     chkSms_->isChecked()};
  if (std::optional<Refusal> refusal = check_(user)) {
    if (!refusal->text.empty()) show_(*refusal);
    return;
  }
  result_ = std::move(user);
  accept();
}

}  // namespace tovalo::manager::ui
