/*
 * Builds a guide by scanning the README once per requested heading, so the sections come out in
 * the order asked, not in the README's. Lines are views into the README text, which must stay
 * alive until the result is built.
 */
#include "install/tools/GuideSections.h"

namespace tovalo::install {
namespace {

// A newline at the end adds no empty last line: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool IsSectionStart(std::string_view line) { return line.substr(0, 3) == "## "; }

}  // namespace

std::string GuideMarkdown(std::string_view title, std::string_view readme,
                          const std::vector<std::string>& headings,
                          std::vector<std::string>& missing) {
  const std::vector<std::string_view> lines = Lines(readme);
  std::string markdown = "# " + std::string(title) + "\n\n";
  for (const std::string& heading : headings) {
    bool found = false, inside = false, inFence = false;
    for (std::string_view line : lines) {
      // Inside a code fence a line starting with "## " is content, such as a shell comment;
      // without this flag it would end the section.
      if (line.substr(0, 3) == "```") inFence = !inFence;
      if (!inFence && IsSectionStart(line)) {
        // Stops at the next section, so of two sections with the same heading only the first is
        // used.
        if (inside) break;
        inside = line.substr(3) == heading;
        found = found || inside;
      }
      if (!inside) continue;
      // One level up: the guide's title is the only first-level heading.
      if (!inFence && line.substr(0, 1) == "#" && line.substr(0, 2) == "##")
        markdown.append(line.substr(1));
      else
        markdown.append(line);
      markdown.push_back('\n');
    }
    if (!found) missing.push_back(heading);
  }
  return markdown;
}

}  // namespace tovalo::install
