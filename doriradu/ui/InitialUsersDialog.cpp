/*
 * Builds a fixed-size form for two logins with aliases and keeps it open until its entries pass or
 * the operator confirms leaving. Signals copy each login into its alias box while the alias is
 * untouched. Ok() first checks that each text can be carried, then converts all four and lets
 * CheckInitialUsers judge them; a refusal takes the note's place and moves the focus. Only an
 * accepted check fills users_, and reject() empties it again.
 */
#include "doriradu/ui/InitialUsersDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QValidator>

#include "common/text/UiText.h"
#include "doriradu/ui/InitialUsersRules.h"
#include "doriradu/ui/TypedText.h"
#include "doriradu/ui/WindowDecor.h"

namespace tovalo::doriradu::ui {
namespace {

constexpr const char* kNote =
    "You must enter the Windows Login, but you can use the Alias box if you want Tovalo2 to "
    "call the User by a different name.";

// Login boxes take no blanks (nor NULs): typing one has no effect.
class NoBlanksValidator : public QValidator {
 public:
  using QValidator::QValidator;
  // Invalid makes QLineEdit drop the edit at once. Empty text is Acceptable, so a box can be
  // cleared.
  State validate(QString& input, int&) const override {
    return input.contains(QChar(' ')) || input.contains(QChar(0)) ? Invalid : Acceptable;
  }
};

QLineEdit* Box(QWidget* parent, const QString& name, QRect place) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setFont(ArialFont(8.25));
  box->setGeometry(place);
  QPalette palette = box->palette();
  palette.setColor(QPalette::Text, kNavy);
  box->setPalette(palette);
  return box;
}

}  // namespace

bool AskCloseWithoutUsers(QWidget* parent) {
  const QString text =
      "It is recommended that you enter your first two users in here as this simplifiwes the "
      "installation procedure.\r\n\r\nAre you sure you want to close this window without "
      "adding two users?";
  // No is the default button, so Enter keeps the dialog open.
  return QMessageBox::question(parent, "Close without adding users?", text,
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

InitialUsersDialog::InitialUsersDialog(QWidget* parent)
    : QDialog(parent), closeQuestion_(AskCloseWithoutUsers) {
  setObjectName("frmInitialUsers");
  setWindowTitle("Initial Tovalo2 Users");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(FramedClientSize(4605, 3195));
  MakeWhite(*this);

  QLabel* heading = DialogLabel(this, "Choose your two Users of Tovalo2!",
                                QRect(0, Twips(120), width(), Twips(315)), ArialFont(9.75, true));
  heading->setAlignment(Qt::AlignHCenter);
  heading->setStyleSheet("color: #000080");
  DialogLabel(this, "Windows Login", TwipRect(840, 540, 1575, 255), ArialFont(8.25));
  DialogLabel(this, "Tovalo2 Alias", TwipRect(2580, 540, 1575, 255), ArialFont(8.25));
  for (int i = 0; i < 2; ++i) {
    // Rows are 390 twips apart: User 1 at 810, User 2 at 1200.
    const int top = 810 + i * 390;
    DialogLabel(this, QString("User %1").arg(i + 1), TwipRect(120, top + 30, 690, 255),
                ArialFont(8.25));
    logins_[i] = Box(this, QString("txtLogin%1").arg(i + 1), TwipRect(840, top, 1635, 315));
    aliases_[i] = Box(this, QString("txtAlias%1").arg(i + 1), TwipRect(2580, top, 1635, 315));
    // textEdited comes only from the operator's typing, textChanged from setText too. A login set
    // by the code therefore reaches the alias box without marking the alias as typed.
    logins_[i]->setValidator(new NoBlanksValidator(logins_[i]));
    // The alias follows its login until the operator types in it.
    connect(aliases_[i], &QLineEdit::textEdited, this, [this, i] { aliasTyped_[i] = true; });
    connect(logins_[i], &QLineEdit::textChanged, this, [this, i](const QString& login) {
      if (!aliasTyped_[i]) aliases_[i]->setText(login);
    });
  }
  // Three lines of the note (or of a refusal in its place) fit between the boxes and OK.
  note_ = DialogLabel(this, kNote, TwipRect(120, 1575, 4275, 690), ArialFont(8.25));
  note_->setObjectName("lblNote");
  note_->setWordWrap(true);
  note_->setTextFormat(Qt::PlainText);
  note_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  ShowNote(kNote, false);

  ok_ = DialogButton(this, "OK", "cmdOK", TwipRect(1710, 2280, 1095, 375));
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &InitialUsersDialog::Ok);

  // Comes after the connections above, so the offered login also fills User 1's alias.
  logins_[0]->setText(text::FromWire(DefaultInitialLogin()));
}

void InitialUsersDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  SprinkleBackground(*this, 10, 150);
  CenterForm(*this);
}

void InitialUsersDialog::ShowNote(const QString& text, bool refusal) {
  note_->setText(text);
  note_->setStyleSheet(refusal ? "color: red" : "color: #404040");
}

void InitialUsersDialog::Ok() {
  // The note's colour goes back to grey before the entries are looked at.
  note_->setStyleSheet("color: #404040");
  for (QLineEdit* box : {logins_[0], aliases_[0], logins_[1], aliases_[1]}) {
    // Boxes are tested in reading order and the first refusal ends the check, so the operator
    // corrects one box at a time.
    const QString refusal = NotCarriedMessage(box->text());
    if (refusal.isEmpty()) continue;
    ShowNote(refusal, true);
    box->setFocus();
    box->selectAll();
    return;
  }
  const InitialUsersVerdict verdict =
      CheckInitialUsers({text::ToWire(logins_[0]->text()), text::ToWire(aliases_[0]->text()),
                         text::ToWire(logins_[1]->text()), text::ToWire(aliases_[1]->text())});
  // With both logins empty the dialog stays open and gives no message.
  if (verdict.nothingEntered) return;
  // Filling an alias box is not the operator's typing: the alias still follows its login.
  aliases_[0]->setText(text::FromWire(verdict.filled.alias1));
  aliases_[1]->setText(text::FromWire(verdict.filled.alias2));
  if (!verdict.refusal.empty()) {
    ShowNote(text::FromWire(verdict.refusal), true);
    // Indexed by the value of EntryBox, so the order must match that enum: Login2 is 3 and picks
    // logins_[1]. None is 0 and gives nullptr, which leaves the focus alone.
    QLineEdit* const boxes[] = {nullptr, logins_[0], aliases_[0], logins_[1], aliases_[1]};
    if (QLineEdit* box = boxes[static_cast<int>(verdict.focus)]) {
      box->setFocus();
      box->selectAll();
    }
    return;
  }
  // Set before accept(), so users() is ready when the dialog reports that it was accepted.
  users_ = verdict.users;
  accept();
}

void InitialUsersDialog::reject() {
  // With no question set the dialog closes without asking.
  if (closeQuestion_ && !closeQuestion_(this)) return;
  users_.clear();
  QDialog::reject();
}

}  // namespace tovalo::doriradu::ui
