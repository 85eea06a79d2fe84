#pragma once
#include <string_view>

namespace tovalo::doriradu {

// A column of one of the Doriradu window's lists: its heading and its share of the width.
struct ListColumn {
  std::string_view title;
  int widthPercent;
};

}  // namespace tovalo::doriradu
