#include "client/ui/StatusBand.h"

#include <QLabel>

#include "client/ui/Look.h"
#include "common/text/UiText.h"

namespace tovalo::client::ui {

StatusBand::StatusBand(QWidget* parent) : QWidget(parent) {
  setObjectName("Picture2");
  const Appearance& a = CurrentAppearance();
  setFixedHeight(Twips(420));
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, ToColor(a.status));
  setPalette(p);
  auto* logo = new QLabel(text::FromWire(a.logoCharacter), this);
  logo->setObjectName("Label4");
  logo->setFont(NamedFont(a.logoFont, 14, true));
  logo->setStyleSheet(QString("color: %1;").arg(ToColor(a.statusLogo).name()));
  logo->setGeometry(2, 0, Twips(480), Twips(420));
  text_ = new QLabel("Welcome to Tovalo2", this);
  text_->setObjectName("Label1");
  text_->setTextFormat(Qt::PlainText);
  text_->setFont(ArialFont(8.25, true));
  text_->setStyleSheet(QString("color: %1;").arg(ToColor(a.statusText).name()));
  text_->setGeometry(Twips(480), Twips(60), 2000, Twips(300));
  cover_ = new QWidget(this);
  cover_->setObjectName("Picture1");
  cover_->setAutoFillBackground(true);
  cover_->setPalette(p);
  cover_->setGeometry(2000, 0, Twips(4455) * 3, Twips(420));
  auto* edge = new QLabel(text::FromWire(a.logoCharacter), cover_);
  edge->setObjectName("Label6");
  edge->setFont(NamedFont(a.logoFont, 14, true));
  edge->setStyleSheet(QString("color: %1;").arg(ToColor(a.statusLogo).name()));
  edge->move(0, 0);
  drop_.setInterval(10);
  sweep_.setInterval(10);
  connect(&drop_, &QTimer::timeout, this, &StatusBand::DropTick);
  connect(&sweep_, &QTimer::timeout, this, &StatusBand::SweepTick);
}

QString StatusBand::text() const { return text_->text(); }

void StatusBand::Show(const QString& text, const QColor& colour) {
  nextText_ = text;
  nextColour_ = colour;
  drop_.start();
}

// The old text falls out of the band; then the new one stands hidden behind the cover.
void StatusBand::DropTick() {
  text_->move(text_->x(), text_->y() + Twips(250));
  if (text_->y() < height()) return;
  drop_.stop();
  cover_->move(Twips(240), 0);
  text_->move(Twips(480), Twips(60));
  text_->setStyleSheet(QString("color: %1;").arg(nextColour_.name()));
  text_->setText(nextText_);
  sweep_.start();
}

// The cover slides right and reveals the text; past the window's edge the line is free.
void StatusBand::SweepTick() {
  cover_->move(cover_->x() + Twips(1500), 0);
  if (cover_->x() <= width()) return;
  sweep_.stop();
  if (finished_) finished_();
}

}  // namespace tovalo::client::ui
