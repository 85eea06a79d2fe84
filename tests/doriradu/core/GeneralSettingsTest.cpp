// "#General": truth values, ports and the defaults taken for what converts to nothing.
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "doriradu/core/GeneralSettings.h"

namespace tovalo::doriradu::testing {
namespace {

TEST(DoriraduGeneralSettings, TruthValuesConvertAsTheSettingsHaveAlwaysBeenRead) {
  // Surrounding spaces are ignored and any number other than zero is true, so "2.5" and "-1" are
  // true while "-0" and "0.0" are false. The optional keeps "not a truth value" apart from false:
  // "yes", "1x" and a lone "." or "-" give nullopt, which lets the caller choose a default.
  const std::vector<std::pair<const char*, std::optional<bool>>> cases = {
      {"True", true},      {"true", true},        {"TRUE", true},       {" True ", true},
      {"-1", true},        {"1", true},           {"2.5", true},        {"False", false},
      {"false", false},    {"0", false},          {"-0", false},        {"0.0", false},
      {"", std::nullopt},  {"yes", std::nullopt}, {"on", std::nullopt}, {"1x", std::nullopt},
      {".", std::nullopt}, {"-", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseTruthValue(text), expected) << text;
}

TEST(DoriraduGeneralSettings, PortsAreWholeNumbersFrom1To32767) {
  // The upper limit is 32767, not the 65535 that the type could hold. "99999999999" does not fit
  // in 32 bits and must be refused, not wrapped into some valid port. Unlike truth values, a port
  // takes no decimal point, so "5124.0" is refused.
  const std::vector<std::pair<const char*, std::optional<std::uint16_t>>> cases = {
      {"5124", 5124},
      {" 80 ", 80},
      {"1", 1},
      {"32767", 32767},
      {"32768", std::nullopt},
      {"0", std::nullopt},
      {"-5", std::nullopt},
      {"", std::nullopt},
      {"51x", std::nullopt},
      {"5124.0", std::nullopt},
      {"99999999999", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParsePort(text), expected) << text;
}

TEST(DoriraduGeneralSettings, WhatConvertsToNothingTakesItsDefaultAndSaysSo) {
  std::vector<std::string> notes;
  // The values go in as client port, manager port, beep, workstation limiting and password. Both
  // truth values here are the opposite of their defaults, so a default taken by mistake would
  // show.
  const DoriraduSettings read = ConvertSettings({"6000", "7000", "0", "-1", "pw"}, notes);
  EXPECT_EQ(read.clientPort, 6000);
  EXPECT_EQ(read.managerPort, 7000);
  EXPECT_FALSE(read.beep);
  EXPECT_TRUE(read.workstationLimiting);
  EXPECT_EQ(read.password, "pw");
  EXPECT_TRUE(notes.empty());

  // "40000" is a number but lies above 32767, so it falls back to 5127 just as the empty client
  // port falls back to 5124.
  const DoriraduSettings defaults = ConvertSettings({"", "40000", "maybe", "", ""}, notes);
  EXPECT_EQ(defaults.clientPort, 5124);
  EXPECT_EQ(defaults.managerPort, 5127);
  EXPECT_TRUE(defaults.beep);
  EXPECT_FALSE(defaults.workstationLimiting);
  // The whole vector is compared, so the order of the notes counts and an empty password must add
  // none.
  EXPECT_EQ(notes, (std::vector<std::string>{
                       "No valid \"ServerPort\" in #General of config.tvl: using 5124",
                       "No valid \"ServerManagerPort\" in #General of config.tvl: using 5127",
                       "No valid \"Beep\" in #General of config.tvl: using True",
                       "No valid \"WorkstationLimiting\" in #General of config.tvl: using False"}));
}

TEST_F(DoriraduCoreTest, MissingGeneralSectionStartsOnTheDefaultPortsAndLogsIt) {
  // The file has a user section only, so every general setting comes from its default. It has to
  // be written before StartCore for the core to read it.
  WriteConfig("[alice]\r\nAlias=Alice");
  StartCore();
  // listens holds every attempt in order, so this also checks that the client port is opened first
  // and that neither is tried twice.
  EXPECT_EQ(host.listens, (std::vector<std::pair<ListenerKind, std::uint16_t>>{
                              {ListenerKind::Client, 5124}, {ListenerKind::Manager, 5127}}));
  EXPECT_TRUE(Logged("No valid \"ServerPort\" in #General of config.tvl: using 5124"));
  EXPECT_TRUE(core->settings().beep);
  EXPECT_EQ(core->usingText(), "OFFICE (Port 5124)");
}

TEST_F(DoriraduCoreTest, SettingsSectionIsFoundInAnyLetterCase) {
  WriteConfig(
      "[#GENERAL]\r\nSERVERPORT=6001\r\nservermanagerport=6002\r\nbeep=false\r\n"
      "WorkstationLimiting=1\r\n");
  StartCore();
  // Ports and truth values all differ from the defaults, so the test cannot pass if the section or
  // a key was missed because of its letter case.
  EXPECT_EQ(host.listens, (std::vector<std::pair<ListenerKind, std::uint16_t>>{
                              {ListenerKind::Client, 6001}, {ListenerKind::Manager, 6002}}));
  EXPECT_FALSE(core->settings().beep);
  EXPECT_TRUE(core->settings().workstationLimiting);
}

}  // namespace
}  // namespace tovalo::doriradu::testing
