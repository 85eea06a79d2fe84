/*
 * Builds the "Add a user" dialog and turns its two boxes into an AddUserResult. The alias copies
 * the user name until a key is typed in the alias box, while blanks are kept out of the user name
 * however they arrive. Add first makes sure that the wire can carry both texts, then asks the
 * check passed in by the caller; a refusal at either step leaves the dialog open. Only an accepted
 * entry fills the result.
 */
#include "manager/ui/AddNameDialog.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/text/UiText.h"
#include "manager/ui/Look.h"

namespace tovalo::manager::ui {

AddNameDialog::AddNameDialog(Dialogs::AddUserCheck check, Show show, QWidget* parent,
                             ShowText showText)
    : QDialog(parent),
      check_(std::move(check)),
      show_(std::move(show)),
      showText_(std::move(showText)) {
  // The default box takes the QString as typed, without the conversion to wire text that a
  // Refusal's std::string would need.
  if (!showText_)
    showText_ = [this](const QString& text) {
      ShowMessageBox(this, MessageIcon::Critical, QString::fromLatin1(kProgramTitle), text);
    };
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
  // A pasted or dropped space goes the way of a typed one.
  connect(txtUserName_, &QLineEdit::textChanged, this, [this](const QString& text) {
    // setText below emits textChanged again; the cleaned text holds no blank, so the nested call
    // stops here. That same signal also gives a following alias the cleaned name.
    if (!text.contains(' ')) return;
    const int cursor = txtUserName_->cursorPosition();
    // Blanks left of the cursor are counted because removing them shifts it: pasting "a b" into
    // the empty box leaves the cursor at 3 with one blank before it, so it goes to 2.
    const int before = static_cast<int>(text.left(cursor).count(' '));
    QString login = text;
    login.remove(' ');
    txtUserName_->setText(login);
    txtUserName_->setCursorPosition(cursor - before);
  });
  txtUserName_->installEventFilter(this);
  txtAlias_->installEventFilter(this);
}

bool AddNameDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Returning true swallows the key, so the box never sees it.
    if (watched == txtUserName_ && key->text() == " ") return true;  // no blanks in a login
    // Arrow keys carry no text and leave the alias following; Backspace does carry text, so it
    // counts as typing. Nothing sets the flag back while the dialog lives.
    if (watched == txtAlias_ && !key->text().isEmpty()) aliasTyped_ = true;
  }
  return QDialog::eventFilter(watched, event);
}

// False, after saying which characters, when the box holds text the wire cannot carry.
bool AddNameDialog::Carried(QLineEdit* box) {
  const QString message = text::NotCarriedMessage(box->text());
  if (message.isEmpty()) return true;
  showText_(message);
  box->selectAll();
  box->setFocus();
  return false;
}

void AddNameDialog::OnAdd() {
  // The user name is tested first, and a failure there skips the alias, so one message appears at
  // a time. This must precede ToWire, which is given only text that passed.
  if (!Carried(txtUserName_) || !Carried(txtAlias_)) return;
  AddUserResult user{text::ToWire(txtUserName_->text()), text::ToWire(txtAlias_->text()),
                     chkSms_->isChecked()};
  // The check receives the entry by reference and may change it; what is stored below is the entry
  // as the check left it.
  if (std::optional<Refusal> refusal = check_(user)) {
    // A refusal without text keeps the dialog open and shows nothing.
    if (!refusal->text.empty()) show_(*refusal);
    return;
  }
  // Set only on this path, so after Cancel the result is still empty.
  result_ = std::move(user);
  accept();
}

}  // namespace tovalo::manager::ui
