#pragma once
// The boxes and the reply of the banner menu over the client's windows.
#include <QString>

#include <functional>

#include "client/core/BannerMenu.h"
#include "client/ui/MessageBox.h"

namespace tovalo::client::ui {

// The system's warning box (tests stand in).
using WarningFn = std::function<void(const QString& text, const QString& caption)>;
WarningFn RealWarningBox();

class BannerBoxes : public BannerDialogs {
 public:
  BannerBoxes(MessageBoxFn ask, WarningFn warn, std::function<void(const std::string&)> replyTo)
      : ask_(std::move(ask)), warn_(std::move(warn)), replyTo_(std::move(replyTo)) {}

  void Warning(const std::string& text, const std::string& caption) override;
  bool AskYesNo(const std::string& text, const std::string& caption) override;
  void ShowText(const std::string& text, const std::string& caption) override;
  void ReplyTo(const std::string& name) override { replyTo_(name); }

 private:
  MessageBoxFn ask_;
  WarningFn warn_;
  std::function<void(const std::string&)> replyTo_;
};

}  // namespace tovalo::client::ui
