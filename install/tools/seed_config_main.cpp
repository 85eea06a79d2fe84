// tovalo2-seed-config OUT: the package's first config.tvl, made at build time.
#include <cstdio>

#include "common/ini/IniTab.h"
#include "install/tools/SeedConfig.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tovalo2-seed-config OUT\n");
    return 2;
  }
  // The file is meant for the Doriradu, so the engine runs in that mode and is a local one, apart
  // from the process-wide engine.
  tovalo::ini::IniTab engine(tovalo::ini::IniTabMode::Doriradu);
  const std::string error = tovalo::install::WriteSeedConfig(engine, argv[1]);
  // The non-zero status lets a build step stop.
  if (!error.empty()) {
    std::fprintf(stderr, "tovalo2-seed-config: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
