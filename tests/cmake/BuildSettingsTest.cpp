// The build settings: this build's keys have their lengths, and the settings script
// refuses a value of the wrong length before it writes the generated header.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tovalo2/BuildSettings.h"

namespace {

namespace fs = std::filesystem;

static_assert(tovalo::build::kConfigKey.size() == 14);
static_assert(tovalo::build::kMobilesKey.size() == 8);
static_assert(tovalo::build::kLoginPhrase.size() == 34);

class ScratchDir {
 public:
  ScratchDir() {
    path_ = fs::temp_directory_path() / ("tovalo-build-settings-" + std::to_string(::getpid()) +
                                         "-" + std::to_string(std::random_device{}()));
    fs::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Runs the settings script in folder with one setting given; answers its exit status.
int RunSettingsScript(const fs::path& folder, const std::string& setting) {
  std::vector<std::string> args = {TOVALO_CMAKE_COMMAND, "-D" + setting, "-P",
                                   TOVALO_BUILD_SETTINGS_SCRIPT};
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Keep the expected refusals out of the test's output. A script writes its files
    // below the working folder.
    std::freopen("/dev/null", "w", stderr);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct SettingCase {
  const char* setting;  // NAME=VALUE as given to the configure step
  bool accepted;
  const char* inHeader;  // the line the generated header holds when accepted
};

const SettingCase kCases[] = {
    {"TOVALO2_CONFIG_KEY=Kq7#vT2pLx9!m", false, ""},
    {"TOVALO2_CONFIG_KEY=Kq7#vT2pLx9!mZz", false, ""},
    {"TOVALO2_CONFIG_KEY=", false, ""},
    {"TOVALO2_MOBILES_KEY=r4Wn%8J", false, ""},
    {"TOVALO2_MOBILES_KEY=r4Wn%8Jdd", false, ""},
    {"TOVALO2_LOGIN_PHRASE=Tovalo2 Doriradu remote admin v2.", false, ""},
    {"TOVALO2_LOGIN_PHRASE=Tovalo2 Doriradu remote admin v2.10", false, ""},
    {"TOVALO2_CONFIG_KEY=abcdefghijklmn", true, "kConfigKey = \"abcdefghijklmn\";"},
    // Quotes and backslashes count as one character each and reach the header escaped.
    {"TOVALO2_MOBILES_KEY=ab\"c\\d#e", true, "kMobilesKey = \"ab\\\"c\\\\d#e\";"},
    {"TOVALO2_LOGIN_PHRASE=0123456789012345678901234567890123", true,
     "kLoginPhrase = \"0123456789012345678901234567890123\";"},
    // The splash links: any text, escaped for the header.
    {"TOVALO2_WEB_PAGE=https://intranet.local/tovalo2?a=\"b\"", true,
     "kWebPage = \"https://intranet.local/tovalo2?a=\\\"b\\\"\";"},
    {"TOVALO2_MAIL_ADDRESS=help@intranet.local", true, "kMailAddress = \"help@intranet.local\";"},
};

TEST(BuildSettings, WrongLengthsAreRefusedAndRightOnesReachTheHeader) {
  for (const SettingCase& c : kCases) {
    ScratchDir dir;
    const int status = RunSettingsScript(dir.path(), c.setting);
    const fs::path header = dir.path() / "generated" / "tovalo2" / "BuildSettings.h";
    if (!c.accepted) {
      EXPECT_NE(status, 0) << c.setting;
      EXPECT_FALSE(fs::exists(header)) << c.setting;
      continue;
    }
    ASSERT_EQ(status, 0) << c.setting;
    EXPECT_NE(ReadText(header).find(c.inHeader), std::string::npos) << c.setting;
  }
}

}  // namespace
