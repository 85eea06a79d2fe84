/*
 * Runs the configuration's two saves and logs the path and error message when the outcome is
 * Failed; other outcomes log nothing, and callers get no result back.
 */
#include "doriradu/core/Saving.h"

namespace tovalo::doriradu {
namespace {

void LogFailure(CoreState& state, const SaveResult& result, const std::string& path) {
  if (result.outcome == SaveOutcome::Failed)
    state.Log(path + " could not be saved: " + result.error.message());
}

}  // namespace

void SaveConfig(CoreState& state) {
  LogFailure(state, state.config.SaveConfig(), state.config.configPath());
}

void SaveMobiles(CoreState& state) {
  LogFailure(state, state.config.SaveMobiles(), state.config.mobilesPath());
}

}  // namespace tovalo::doriradu
