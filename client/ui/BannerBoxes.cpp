/*
 * Turns the banner menu's questions and texts into boxes by converting each string from its wire
 * form and passing it to one of the functions given at construction.
 */
#include "client/ui/BannerBoxes.h"

#include <QMessageBox>

#include "common/text/UiText.h"

namespace tovalo::client::ui {

WarningFn RealWarningBox() {
  return [](const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok);
    // Left to itself QMessageBox guesses the format from the content, so a text holding tags would
    // be drawn as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
  };
}

void BannerBoxes::Warning(const std::string& text, const std::string& caption) {
  warn_(text::FromWire(text), text::FromWire(caption));
}

bool BannerBoxes::AskYesNo(const std::string& text, const std::string& caption) {
  return ask_(MessageBoxRequest{text::FromWire(text), true, text::FromWire(caption), false,
                                false}) == kAnswerYes;
}

void BannerBoxes::ShowText(const std::string& text, const std::string& caption) {
  ask_(MessageBoxRequest{text::FromWire(text), false, text::FromWire(caption), false, true});
}

}  // namespace tovalo::client::ui
