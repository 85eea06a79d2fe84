#include "install/tools/SeedConfig.h"

#include <gtest/gtest.h>

#include "../core/TempFolder.h"
#include "common/ini/IniTab.h"
#include "doriradu/core/Configuration.h"

namespace tovalo::install {
namespace {

using testing::ReadFile;
using testing::TempFolder;

// What the Doriradu makes of a config.tvl at its start.
void ExpectTheDoriraduReadsTheSeed(const std::string& dataDir) {
  ini::IniTab engine(ini::IniTabMode::Doriradu);
  doriradu::Configuration configuration(dataDir, engine);
  std::vector<std::string> notes;
  const doriradu::DoriraduSettings settings = configuration.ReadSettings(notes);
  EXPECT_TRUE(notes.empty()) << notes.front();  // every key there and valid
  EXPECT_EQ(settings.clientPort, 5124);
  EXPECT_EQ(settings.managerPort, 5127);
  EXPECT_TRUE(settings.beep);
  EXPECT_FALSE(settings.workstationLimiting);
  EXPECT_EQ(settings.password, "");
  EXPECT_FALSE(configuration.HasUsers());
  configuration.ReloadDirectory();
  EXPECT_TRUE(configuration.directory().workstations().empty());
}

TEST(SeedConfig, TheDoriraduReadsTheWrittenFile) {
  TempFolder folder;
  ini::IniTab engine(ini::IniTabMode::Doriradu);
  ASSERT_EQ(WriteSeedConfig(engine, (folder / "config.tvl").string()), "");
  const std::string bytes = ReadFile(folder / "config.tvl");
  EXPECT_EQ(bytes.find("#General"), std::string::npos);  // scrambled on disk
  ExpectTheDoriraduReadsTheSeed(folder.path().string());
}

// A second user installing from a copy of the folder reads it; nobody else may change it.
TEST(SeedConfig, EveryUserCanReadTheBuildsConfig) {
  using std::filesystem::perms;
  const perms mode = std::filesystem::status(TOVALO2_BUILT_CONFIG).permissions();
  EXPECT_EQ(mode & perms::others_read, perms::others_read);
  EXPECT_EQ(mode & (perms::group_write | perms::others_write), perms::none);
}

TEST(SeedConfig, TheBuildsConfigIsTheSeed) {
  TempFolder folder;
  std::filesystem::copy_file(TOVALO2_BUILT_CONFIG, folder / "config.tvl");
  ExpectTheDoriraduReadsTheSeed(folder.path().string());
}

}  // namespace
}  // namespace tovalo::install
