/*
 * Answers two questions from the environment and the arguments alone: whether windows can be
 * shown, and whether the program should end at once. Neither function opens a connection to a
 * display.
 */
#include "install/app/ProgramStart.h"

#include <QByteArray>

#include <cstdio>
#include <cstring>

#include "tovalo2/BuildSettings.h"

namespace tovalo::install {

bool DisplayAvailable() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  // A set QT_QPA_PLATFORM decides alone: with "offscreen" the answer is false even when DISPLAY is
  // set.
  if (!platform.isEmpty())
    return !platform.startsWith("offscreen") && !platform.startsWith("minimal");
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

std::optional<int> AnswerInfoArguments(int argc, char* argv[], const char* program,
                                       const char* usage) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf("%s", usage);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0) {
      std::printf("%s %.*s\n", program, static_cast<int>(build::kVersion.size()),
                  build::kVersion.data());
      return 0;
    }
  }
  // Reached only when no argument asked for help or version, so "--foo --help" prints the usage
  // and returns 0, while "--foo" alone returns 2.
  if (argc > 1) {
    std::fprintf(stderr, "%s: unknown argument \"%s\"; it takes no options.\n", program, argv[1]);
    return 2;
  }
  return std::nullopt;
}

}  // namespace tovalo::install
