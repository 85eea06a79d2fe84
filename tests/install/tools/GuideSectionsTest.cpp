/*
 * Checks that sections picked by name from a readme are joined into a guide under a new title,
 * with their headings raised one level and fenced code left unchanged.
 */
#include "install/tools/GuideSections.h"

#include <gtest/gtest.h>

namespace tovalo::install {
namespace {

const char kReadme[] =
    "# Tovalo2\n\nintro\n\n## One\n\nfirst\n\n### Sub\n\ndeep\n\n"
    "```\n## not a heading\n```\n\n## Two\n\nsecond\n";

TEST(GuideMarkdown, TakesTheSectionsAskedForInOrder) {
  std::vector<std::string> missing;
  EXPECT_EQ(GuideMarkdown("Guide", kReadme, {"Two", "One"}, missing),
            "# Guide\n\n# Two\n\nsecond\n# One\n\nfirst\n\n## Sub\n\ndeep\n\n"
            "```\n## not a heading\n```\n\n");
  EXPECT_TRUE(missing.empty());
  // Names that match no section are reported in the order asked; a heading-like line inside a
  // fence is no section.
  GuideMarkdown("Guide", kReadme, {"Three", "not a heading"}, missing);
  EXPECT_EQ(missing, (std::vector<std::string>{"Three", "not a heading"}));
}

}  // namespace
}  // namespace tovalo::install
