/*
 * Covers three small helpers: converting between twips and pixels, the Tone implementations that
 * record or ring a bell, and the date text of a program file. Each runs without a screen or sound
 * device, using temporary files where a file is needed.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "common/platform/ProgramFileDate.h"
#include "common/platform/Tone.h"
#include "common/platform/Twips.h"

namespace tovalo::platform {
namespace {

struct TwipsCase {
  int twips;
  int pixels;
};

TEST(Twips, FifteenTwipsArePixelRoundedToTheNearest) {
  // Halves cannot occur with 15 twips to a pixel: 7 / 15 is 0.47 and gives 0, 8 / 15 is 0.53 and
  // gives 1, and negatives mirror this. The largest int checks that rounding does not overflow, as
  // adding 7 before dividing would.
  const TwipsCase cases[] = {{0, 0},  {15, 1},  {7, 0},      {8, 1},
                             {22, 1}, {23, 2},  {5300, 353}, {5700, 380},
                             {-7, 0}, {-8, -1}, {-15, -1},   {2147483647, 143165576}};
  for (const TwipsCase& c : cases) EXPECT_EQ(TwipsToPixels(c.twips), c.pixels) << c.twips;
  // 353 * 15 is 5295, although 5300 twips also give 353 pixels, so only pixels survive the round
  // trip.
  EXPECT_EQ(PixelsToTwips(353), 5295);
  EXPECT_EQ(TwipsToPixels(PixelsToTwips(-40)), -40);
}

TEST(Tone, TheRecordingToneKeepsEveryCallInOrder) {
  RecordingTone tone;
  Tone& asTone = tone;
  asTone.Beep(1000, 60);
  asTone.Beep(1500, 60);
  asTone.Beep(2000, 120);
  EXPECT_EQ(tone.calls(), (std::vector<RecordingTone::Call>{{1000, 60}, {1500, 60}, {2000, 120}}));
}

TEST(Tone, TheBellToneRingsOncePerBeepAndNeedsNoBell) {
  int rings = 0;
  BellTone bell([&rings] { ++rings; });
  bell.Beep(440, 100);
  bell.Beep(880, 100);
  EXPECT_EQ(rings, 2);
  BellTone silent;
  silent.Beep(440, 100);
}

TEST(ProgramFileDate, GivesTheFilesLastChange) {
  QTemporaryDir dir;
  QFile file(dir.filePath("Tovalo2 Doriradu"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  const QDateTime when(QDate(2001, 12, 14), QTime(9, 5, 3));
  // Set after opening and with nothing written, so closing the file leaves this time in place.
  ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
  file.close();

  EXPECT_EQ(FileDateTime(file.fileName()), when);
  EXPECT_EQ(FileDateText(file.fileName(), QLocale(QLocale::English, QLocale::UnitedKingdom)),
            "14/12/2001 09:05");
}

TEST(ProgramFileDate, AMissingFileGivesNothing) {
  QTemporaryDir dir;
  EXPECT_FALSE(FileDateTime(dir.filePath("missing")).isValid());
  EXPECT_EQ(FileDateText(dir.filePath("missing")), "");
}

TEST(ProgramFileDate, TheRunningProgramHasADate) {
  EXPECT_EQ(ProgramFileDateText(), FileDateText(QCoreApplication::applicationFilePath()));
  EXPECT_FALSE(ProgramFileDateText().isEmpty());
}

}  // namespace
}  // namespace tovalo::platform
