#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tovalo::install {

// The level-two sections of a Markdown text with the given headings, in the order asked,
// each from its "## " line up to the next one; every heading raised one level. Headings
// not found are listed in missing.
std::string GuideMarkdown(std::string_view title, std::string_view readme,
                          const std::vector<std::string>& headings,
                          std::vector<std::string>& missing);

}  // namespace tovalo::install
