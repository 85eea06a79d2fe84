/*
 * Puts each line a peer causes to the limiter in state.peerLines, whose verdict logs it, drops it,
 * or drops it and sets a timer that later logs the summaries then due.
 */
#include "doriradu/core/PeerLog.h"

#include "doriradu/core/ManagerPassword.h"
#include "doriradu/core/TokenStore.h"
#include "doriradu/security/GuessingSource.h"

namespace tovalo::doriradu {
namespace {

milliseconds SteadyNow(CoreState& state) {
  if (state.manager.checker != nullptr) return state.manager.checker->SteadyNow();
  // With no checker the host's clock stands in, cut to whole seconds, so calls within one second
  // get the same value.
  return milliseconds(SecondsOf(state.host.Now()) * 1000);
}

void LogEach(CoreState& state, const std::vector<PeerLineLimit::Summary>& summaries) {
  for (const PeerLineLimit::Summary& summary : summaries)
    state.Log(PeerLineLimit::SummaryText(summary));
}

void LogSummaries(CoreState& state) {
  LogEach(state, state.peerLines.SummariesDue(SteadyNow(state)));
}

}  // namespace

void LogFromPeer(CoreState& state, std::string_view peerAddress, std::string_view text) {
  switch (state.peerLines.Admit(GuessingSource(peerAddress), SteadyNow(state))) {
    case PeerLineLimit::Verdict::Log:
      state.Log(text);
      break;
    case PeerLineLimit::Verdict::DropAndWatch:
      // The timer covers the summaries of every source due by then, not just this one's.
      state.scheduler.After(PeerLineLimit::kSummaryAfter, [&state] { LogSummaries(state); });
      break;
    case PeerLineLimit::Verdict::Drop:
      break;
  }
}

void LogPendingPeerSummaries(CoreState& state) { LogEach(state, state.peerLines.TakeAll()); }

}  // namespace tovalo::doriradu
