#pragma once
#include <string>

#include "manager/core/ManagerHost.h"

namespace tovalo::manager {

// The program title, for every message box that names no title of its own.
inline constexpr char kProgramTitle[] = "Tovalo2 - Doriradu Manager";

// A message box that refuses an entry; the dialog stays open.
struct Refusal {
  MessageIcon icon = MessageIcon::Critical;
  std::string title = kProgramTitle;
  std::string text;  // empty: refused without a word
};

}  // namespace tovalo::manager
