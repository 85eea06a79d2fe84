// The whole client core over the fake host: a hostile Doriradu sends arbitrary and
// record-shaped bytes, the connection comes and goes, a busy user ticks people, sends,
// queues, edits and deletes entries (also while frmTime is open), and both clocks move so
// Timer3, the keep-alive, the tones, the retries and the pauses run. After every step no
// list may be past its bound, and every record the client sent must be whole, within its
// limit and read back to what the core holds.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/BannerMenu.h"
#include "client/core/BannerOptions.h"
#include "client/core/ClientCore.h"
#include "client/core/MessageList.h"
#include "client/core/TimeForm.h"
#include "common/wire/ClientMessages.h"
#include "common/wire/CommandWords.h"
#include "common/wire/NameList.h"
#include "common/wire/Record.h"
#include "common/wire/Separators.h"
#include "fuzz/FuzzInput.h"
#include "tests/client/core/FakeClientHost.h"

namespace {

using namespace tovalo::client;
using tovalo::client::testing::FakeClientHost;
namespace wire = tovalo::wire;

// Bounds the time of one run, however long the input is.
constexpr int kMaxSteps = 300;

// Names the Doriradu lists and the user clicks; a few differ only in letter case, one holds
// a list mark, one is the user.
const char* const kNames[] = {"Alice",  "alice", "Bob",       "bob",
                              "Carol",  "Dan",   "Van",       "Tovalo2 Doriradu",
                              "x\x83y", "",      "Boss phone"};

// Aborting makes the fuzzer keep the input that led here. Unlike assert, the check also works in
// builds with NDEBUG.
void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

// The choices of one run, with the client's names and texts.
class Input : public tovalo::fuzz::FuzzInput {
 public:
  using FuzzInput::FuzzInput;
  // Bytes below 240 pick a listed name, so 24 gives 24 % 11 = 2, "Bob". The top sixteen values
  // give 0 to 7 raw bytes instead.
  std::string Name() {
    const std::uint8_t b = Byte();
    if (b >= 240) return Bytes(b % 8);
    return kNames[b % std::size(kNames)];
  }
  // Short texts from the input, or long ones that reach the limits of the records and blobs.
  std::string Text() {
    // Rarely: they make a run slow.
    if (Byte() % 16 == 15) {
      // Up to 63 bytes are added to these, so the first size runs from 40 below the blob limit to
      // 23 above it, and the third from 60 below the record limit to 3 above. The other two start
      // just past their limit.
      static constexpr std::size_t kSizes[] = {kMaxBlobBytes - 40, kMaxBlobBytes + 1,
                                               ClientCore::kMaxSentRecordBytes - 60,
                                               ClientCore::kMaxSentRecordBytes + 1};
      const std::size_t size = kSizes[Byte() % std::size(kSizes)] + Byte() % 64;
      // Bytes that grow when made safe ("oe" for the terminator) or ends in "f".
      static constexpr char kFill[] = {'x', '\x9C', '\xDE', '\x8F', 'f'};
      return std::string(size, kFill[Byte() % std::size(kFill)]);
    }
    // At most 47 bytes, and fewer when the input runs out.
    return Bytes(Byte() % 48);
  }
};

// Joins up to five names with the given mark; empty names and names that contain a mark can be
// among them.
std::string NameList(Input& in, char mark) {
  std::vector<std::string> names;
  for (int n = in.Byte() % 6; n > 0; --n) names.push_back(in.Name());
  std::string list = wire::BuildNameList(names, mark);
  if (in.Byte() % 8 == 0) list += in.Name();  // a last name without its mark
  return list;
}

// A messages blob: record-shaped entries, or bytes as they come.
std::string MessagesPieces(Input& in) {
  // A spent input reads as zeros and so ends up here, giving an empty blob.
  if (in.Byte() % 4 == 0) return in.Bytes(in.Byte());
  std::string blob;
  for (int n = in.Byte() % 6; n > 0; --n) {
    static const char* const kTags[] = {"message", "MESSAGE", "delete", "iam", "", "savemessages"};
    static const char* const kWhen[] = {"2026/12/16 09:00:00", "2026/12/16 09:20",
                                        "2027/01/01 00:00", "garbage", "2026/12/16 09:06:00"};
    // A braced list is evaluated from left to right, so the input bytes are used in a fixed order
    // and a saved input replays the same way.
    const std::string pieces[] = {kWhen[in.Byte() % std::size(kWhen)], in.Name(), in.Text(),
                                  kTags[in.Byte() % std::size(kTags)],
                                  in.Bool() ? "QUEUED" : "SAVED"};
    // Each of the five pieces gets its own end mark, and the entry's end mark follows the last.
    for (const std::string& p : pieces) blob += p + wire::kMessagePieceEnd;
    blob += wire::kMessageEnd;
  }
  return blob;
}

// A name list followed by up to four settings whose kinds are drawn at random, so a number can
// stand where a truth value belongs and settings can be missing.
std::string SettingsPieces(Input& in) {
  if (in.Byte() % 4 == 0) return in.Bytes(in.Byte());
  std::string blob = NameList(in, wire::kRecipientMark);
  for (int n = in.Byte() % 5; n > 0; --n) {
    blob += wire::kSettingsSeparator;
    switch (in.Byte() % 4) {
      case 0:
        // Reaches 255 * 70000 = 17,850,000, which is more than 24 bits hold but still fits an int.
        blob += std::to_string(in.Byte() * 70000);
        break;
      case 1:
        blob += in.Bool() ? "True" : "False";
        break;
      case 2:
        blob += std::to_string(in.Byte());
        break;
      default:
        blob += in.Bytes(in.Byte() % 8);
    }
  }
  return blob;
}

// Builds one record as the Doriradu might send it, with fields that suit the command word but
// contents drawn from the input.
std::string RecordShaped(Input& in) {
  static const char* const kWords[] = {
      "identify",    "accepted", "userlist",     "message",        "received",
      "reload",      "rejected", "popupmessage", "mobilereceived", "mobilesent",
      "information", "MESSAGE",  "Identify",     "stillhere"};
  const std::string word = kWords[in.Byte() % std::size(kWords)];
  // Chooses the shape only; the record itself keeps the word's own letter case, so "MESSAGE" gets
  // a message's fields. Setting bit 0x20 lowers a capital and leaves a small letter alone, which
  // is enough because the words hold letters only.
  const std::string lower = [&] {
    std::string w = word;
    for (char& c : w) c = static_cast<char>(c | 0x20);
    return w;
  }();
  if (lower == "accepted") {
    std::string pieces = SettingsPieces(in);
    // Either part can be left out on its own. When only the messages are missing, the truth value
    // moves into their place.
    if (in.Byte() % 8 != 0) pieces += wire::kAcceptedSeparator + MessagesPieces(in);
    if (in.Byte() % 8 != 0)
      pieces += wire::kAcceptedSeparator + std::string(in.Bool() ? "True" : "False");
    return wire::BuildRecord(word, pieces, in.Name(), "");
  }
  // The input is read field by field, in order (arguments have no order of evaluation).
  if (lower == "userlist") {
    const std::string connected = NameList(in, wire::kUserListMark);
    const std::string users = NameList(in, wire::kUserListMark);
    return wire::BuildRecord(word, connected, users, NameList(in, wire::kUserListMark));
  }
  if (lower == "message") {
    const std::string sender = in.Name();
    const std::string text = in.Text();
    // The minute runs from 09:00 to 09:09, on both sides of the run's starting clock of 09:05:03.
    return wire::BuildRecord(word, sender, text,
                             "2026/12/16 09:0" + std::to_string(in.Byte() % 10) + ":00");
  }
  if (lower == "rejected") return wire::BuildRecord(word, in.Bool() ? "" : "Go away", "", "");
  // Every record has four fields; fewer are not ours.
  if (in.Byte() % 16 == 0)
    return wire::BuildRecord(word).substr(0, word.size()) + wire::kRecordTerminator;
  const std::string first = in.Name();
  return wire::BuildRecord(word, first, in.Name(), "");
}

// The dialogs of the banner menu: Yes to everything.
class YesDialogs final : public BannerDialogs {
 public:
  void Warning(const std::string&, const std::string&) override {}
  bool AskYesNo(const std::string&, const std::string&) override { return true; }
  void ShowText(const std::string&, const std::string&) override {}
  // Does nothing until a step has set the callback, so a reply is only passed on when there is a
  // core to take it.
  void ReplyTo(const std::string& name) override {
    if (replyTo) replyTo(name);
  }
  std::function<void(const std::string&)> replyTo;
};

// The fake host that checks every record as it is sent instead of keeping it.
class CheckingHost final : public FakeClientHost {
 public:
  void Send(std::string_view bytes) override;
  // Set once the core exists, because the core is built on this host. Send reads it, so it must be
  // in place before Start.
  const ClientCore* core = nullptr;
  // Copy of the client's switch: it decides whether a saved messages blob has to hold the inbox.
  bool inKeep = false;
  std::size_t records = 0;
};

// Runs inside the core's own call, so a bad record aborts at the point of sending and is compared
// with the core's state at that moment.
void CheckingHost::Send(std::string_view bytes) {
  ++records;
  // FUZZ_TRACE=1: every record sent, its start, for reading a crash's input.
  static const bool trace = std::getenv("FUZZ_TRACE") != nullptr;
  if (trace)
    std::fprintf(stderr, "sent %zu bytes: %.60s\n", bytes.size(), std::string(bytes).c_str());
  Check(state == SocketState::Connected, "sent while not connected");
  // One whole record per write: the terminator at its end only, four fields.
  Check(!bytes.empty() && bytes.back() == wire::kRecordTerminator, "record without terminator");
  wire::RecordReader reader;
  // A new reader for every write means nothing left from an earlier one can help. Two records
  // joined in one write would give a count of 2, and a record cut short would leave bytes
  // buffered.
  const std::vector<wire::Record> read = reader.Feed(bytes);
  Check(read.size() == 1 && reader.buffered() == 0, "one write is not one record");
  const wire::Record& r = read.front();
  Check(r.fields.size() == 4, "record without exactly four fields");
  const ClientState& s = core->state();
  if (r.isCommand(wire::kMessage)) {
    Check(bytes.size() <= ClientCore::kMaxSentRecordBytes, "message record too long");
    const std::string_view to = r.field(3);
    Check(!to.empty() && to.back() == wire::kRecipientMark, "message without recipients");
  } else if (r.isCommand(wire::kSaveSettings)) {
    // Saving before an acceptance could replace the stored settings with the client's empty start
    // values.
    Check(s.everAccepted, "settings saved before the first acceptance");
    Check(r.field(2).size() <= kMaxBlobBytes, "settings blob too long");
    const SettingsBlob blob = ParseSettingsBlob(r.field(2));
    // Only the number of names is compared, which shows a name lost or split on the way but not
    // one that was altered.
    Check(blob.personal.size() == core->personalList().size(), "settings blob loses names");
    const BannerOptions& o = blob.options;
    Check(o.backColour == s.banner.backColour && o.textColour == s.banner.textColour &&
              o.beepOn == s.banner.beepOn && o.speed == s.banner.speed,
          "settings blob reads back other options");
  } else if (r.isCommand(wire::kSaveMessages)) {
    Check(s.everAccepted, "messages saved before the first acceptance");
    Check(r.field(2).size() <= kMaxBlobBytes, "messages blob too long");
    const MessageLists lists = ParseMessagesBlob(r.field(2));
    std::size_t queued = 0;
    // Entries with the delete tag have been sent already and stay out of the blob. With three
    // queued and one of them tagged, two must read back.
    for (const MessageEntry& e : core->queued()) queued += e.tag != kDeleteTag;
    Check(lists.queued.size() == queued, "messages blob loses queued entries");
    // Without the switch, not one inbox entry may be in the blob.
    Check(lists.inbox.size() == (inKeep ? core->inbox().size() : 0),
          "messages blob loses inbox entries");
    for (const MessageEntry& e : lists.queued)
      Check(e.tag == wire::kMessage, "a queued entry saved with another command word");
  } else if (r.isCommand(wire::kIam)) {
    Check(r.field(1) == s.loginName && r.field(2) == s.workstationName, "iam with other names");
  } else {
    // Whatever is not one of the checked commands above must be one of these two.
    Check(r.isCommand(wire::kStillHere) || r.isCommand(wire::kReceived),
          "a command word the client never sends");
  }
}

// Looks at the core between steps, after the pending work has run, so the limits are required to
// hold whenever the core is at rest.
void CheckBounds(const ClientCore& core, const FakeClientHost& host) {
  Check(core.inbox().size() <= kMaxInboxEntries, "inbox entries");
  std::size_t inboxBytes = 0;
  for (const MessageEntry& e : core.inbox())
    inboxBytes += e.dateTime.size() + e.name.size() + e.text.size();
  // One entry alone may be larger than the byte limit; from two entries on, the sum has to fit.
  // The tag is not counted.
  Check(core.inbox().size() <= 1 || inboxBytes <= kMaxInboxBytes, "inbox bytes");
  std::size_t waitingBytes = 0;
  for (const std::string& text : core.banners().waiting()) waitingBytes += text.size();
  // The same exception as for the inbox: a single long text may wait by itself.
  Check(core.banners().waiting().size() <= 1 || waitingBytes <= kMaxWaitingBannerBytes,
        "waiting banner bytes");
  Check(core.queued().size() <= kMaxQueuedEntries, "queued entries");
  Check(core.waitingMessages() <= kMaxWaitingMessages, "waiting messages");
  for (const MessageEntry& e : core.queued()) {
    Check(e.tag == wire::kMessage || e.tag == kDeleteTag, "queued entry with another tag");
    // The sent entries leave the list when Timer3's run ends.
    Check(e.tag != kDeleteTag || core.sendingQueued(), "a sent entry outlived its run");
  }
  Check(core.banners().size() <= kMaxBanners, "banners");
  Check(core.banners().shown().size() <= core.banners().mostRows(), "banners on screen");
  Check(core.statusLine().waiting().size() <= StatusLine::kMaxWaiting, "status texts");
  // The count has to start again on reaching the limit, so the limit itself must not be seen here.
  Check(core.keepAliveSeconds() >= 0 && core.keepAliveSeconds() < kKeepAliveSeconds,
        "keep-alive count");
  // Timer5, Timer3, a retry, the tones' pause and Timer3's pause at most.
  Check(host.scheduledCount() <= 5, "continuations pile up");
  // Empty names do arrive, both from kNames and from raw bytes, so the lists themselves have to
  // drop them.
  for (const Recipient& r : core.fullList().entries()) Check(!r.name.empty(), "empty name listed");
  for (const Recipient& r : core.personalList().entries())
    Check(!r.name.empty(), "empty personal name");
}

// The wall clock: seconds from 2026/12/16 09:05:03.
wire::LocalDateTime WallTime(std::int64_t seconds) {
  using namespace std::chrono;
  const sys_seconds base =
      sys_days{year{2026} / December / 16} + hours{9} + minutes{5} + std::chrono::seconds{3};
  const sys_seconds t = base + std::chrono::seconds{seconds};
  // Splits the moment into its day and the time within it: 57,600 seconds, or 16 hours, after the
  // base gives 2026/12/17 01:05:03. There are no daylight saving jumps, so an hour is always 3600
  // seconds.
  const sys_days day = floor<days>(t);
  const year_month_day ymd{day};
  const hh_mm_ss hms{t - day};
  return {static_cast<int>(ymd.year()),
          static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day())),
          static_cast<int>(hms.hours().count()),
          static_cast<int>(hms.minutes().count()),
          static_cast<int>(hms.seconds().count())};
}

// The state of one run and the steps that drive it. The host is declared before the core so that
// it outlives it.
struct Run {
  CheckingHost host;
  std::unique_ptr<ClientCore> core;
  YesDialogs dialogs;
  // Kept apart from the host's running time, because the user can set this clock back or forward
  // without any time passing.
  std::int64_t wall = 0;
  std::string entry;  // the message entry's text

  void Advance(std::int64_t ms) {
    // Parts of a second are dropped: three steps of 80 ms leave the wall clock where it was, while
    // the host still moves by 240 ms. The local time is set first, so work set off by AdvanceBy
    // already reads the new one.
    wall += ms / 1000;
    host.localNow = WallTime(wall);
    host.AdvanceBy(std::chrono::milliseconds(ms));
  }

  // Makes the reference a window would hand over: a position and a copy of the entry. The low two
  // bits of b choose between a matching pair, a right entry at a wrong position (2) and an
  // invented entry (0). An empty list always gives an invented one.
  EntryRef Ref(Input& in, const std::vector<MessageEntry>& list) {
    EntryRef ref;
    const std::uint8_t b = in.Byte();
    if (!list.empty() && b % 4 != 0) {
      ref.index = in.Byte() % list.size();
      ref.entry = list[ref.index];
      if (b % 4 == 2) ref.index = in.Byte();  // moved meanwhile
    } else {
      ref.index = in.Byte() % 4;
      ref.entry =
          MessageEntry{"2026/12/16 09:00:00", in.Name(), in.Text(), in.Bool() ? "message" : ""};
    }
    // For b of 3, 19 and so on the copy carries the delete tag, like an entry that was sent while
    // its window was open.
    if (b % 16 == 3) ref.entry.tag = std::string(kDeleteTag);
    return ref;
  }

  // frmTime: its answer; while it is open the world goes on for one step.
  AskTimeFn Ask(Input& in) {
    // Holds the input by reference, so it must be called while the run's input is still alive.
    return [this, &in](const TimeRequest&) {
      TimeAnswer answer;
      answer.button = static_cast<TimeButton>(in.Byte() % 3);
      // The signed byte gives -128 to 127 minutes from now, so 200 becomes -56, a time already
      // past. It is worked out before the nested step, which may move the clock on beyond it.
      answer.when = WallTime(wall + (static_cast<std::int8_t>(in.Byte()) * 60));
      // Passing false stops the nested step from opening another frmTime, so the nesting is one
      // level deep.
      if (in.Byte() % 3 == 0) Step(in, false);
      return answer;
    };
  }

  // Takes one action chosen by the next byte. Incoming records have three of the 26 numbers and
  // the passing of time two, so these come up more often than the rest.
  void Step(Input& in, bool modalAllowed) {
    ClientCore& c = *core;
    switch (in.Byte() % 26) {
      case 0:
        c.OnBytes(in.Bytes(in.Size(4096)));
        break;
      case 1:
      case 2:
      case 3: {
        // Record-shaped, sometimes cut across two reads.
        const std::string bytes = RecordShaped(in);
        // Three times out of four the cut is at the end, and the second read is then empty.
        const std::size_t cut = in.Byte() % 4 == 0 ? in.Size(bytes.size()) : bytes.size();
        c.OnBytes(std::string_view(bytes).substr(0, cut));
        // The first part may already have made the client exit, and nothing more may be fed to it
        // after that.
        if (!c.exiting()) c.OnBytes(std::string_view(bytes).substr(cut));
        break;
      }
      case 4:
        // The state changes before the core is told, because the core may send at once and
        // CheckingHost aborts on a record sent while not connected.
        host.state = SocketState::Connected;
        c.OnConnected();
        break;
      case 5:
        host.state = SocketState::Closed;
        c.OnPeerClosed();
        break;
      case 6:
        host.state = in.Bool() ? SocketState::Error : SocketState::Closed;
        c.OnSocketError(10050 + in.Byte() % 20);
        break;
      case 7: {
        const bool personal = in.Bool();
        const RecipientList& list = personal ? c.personalList() : c.fullList();
        // Half the time an existing name is taken, so that the call often finds its entry instead
        // of missing it.
        std::string name =
            !list.empty() && in.Bool() ? list.entries()[in.Byte() % list.size()].name : in.Name();
        c.SetChecked(personal, name, in.Bool());
        break;
      }
      case 8:
        switch (in.Byte() % 3) {
          case 0:
            c.PressAll();
            break;
          case 1:
            c.PressNone();
            break;
          default:
            c.SetCurrentList(in.Bool());
        }
        break;
      case 9:
        entry = in.Text();
        c.Send(entry);
        break;
      case 10:
        // Inside an open frmTime this step does nothing. Otherwise the nested step can assign
        // entry anew while this SendLater call is still running.
        if (modalAllowed) {
          entry = in.Text();
          c.SendLater(entry, Ask(in));
        }
        break;
      case 11: {
        const RecipientList& list = in.Bool() ? c.personalList() : c.fullList();
        // A copy, not a reference: RemovePersonal may erase the very entry the name was read from.
        const std::string name =
            !list.empty() && in.Bool() ? list.entries()[in.Byte() % list.size()].name : in.Name();
        if (in.Bool())
          c.AddPersonal(name);
        else
          c.RemovePersonal(name);
        break;
      }
      case 12: {
        // Holds its own copy of the entry, so it stays usable while the calls below change the
        // inbox.
        const EntryRef ref = Ref(in, c.inbox());
        switch (in.Byte() % 5) {
          case 0:
            c.DisplayInboxMessage(ref);
            break;
          case 1:
            c.ForwardMessage(ref, in.Bool());
            break;
          case 2:
            c.ReplyToMessage(ref);
            break;
          case 3:
            c.DeleteInboxMessage(ref);
            break;
          default:
            c.DeleteAllInbox();
        }
        break;
      }
      case 13: {
        const EntryRef ref = Ref(in, c.queued());
        switch (in.Byte() % 4) {
          case 0:
            if (modalAllowed) c.EditQueuedTime(ref, Ask(in));
            break;
          case 1:
            // Half the time the answer is the one that stands for a cancelled input box.
            c.EditQueuedMessage(ref, in.Bool() ? std::string(kInputCancelled) : in.Text());
            break;
          case 2:
            c.DisplayQueuedMessage(ref);
            break;
          default:
            c.DeleteQueuedMessage(ref);
        }
        break;
      }
      case 14:
        c.SelectOnlyRecipient(in.Name());
        break;
      case 15: {
        BannerOptions o;
        const std::uint32_t back = in.Byte();
        // Unsigned, so bits pushed out at the top are simply lost: 255 shifted by 31 leaves
        // 0x80000000. Such values go beyond 24 bits and must still read back equal from the saved
        // settings.
        o.backColour = back << (in.Byte() % 32);
        // 65793 is 0x010101, so the byte is repeated three times: 128 becomes 0x808080.
        o.textColour = static_cast<std::uint32_t>(in.Byte()) * 65793u;
        o.beepOn = in.Bool();
        // Runs from -384 to 381, so negative speeds and zero are tried too.
        o.speed = static_cast<std::int8_t>(in.Byte()) * 3;
        c.ApplyBannerOptions(o);
        break;
      }
      case 16:
        if (in.Bool())
          c.SaveSettings();
        else
          c.SaveMessages();
        break;
      case 17: {
        Banners& banners = c.banners();
        // Runs from 0 to 7 whatever number of banners there is, so the index can point past the
        // last one.
        banners.messageIndex = in.Byte() % 8;
        switch (in.Byte() % 4) {
          case 0:
            RemoveMessage(banners);
            break;
          case 1:
            RemoveAll(banners, dialogs);
            break;
          case 2:
            banners.Tick();
            break;
          default: {
            // The screen can be 0 pixels wide or high, while the last argument is at least 1.
            const int width = in.Byte() * 150;
            const int height = in.Byte() * 15;
            banners.SetScreen(width, height, 1 + in.Byte() % 300);
          }
        }
        break;
      }
      case 18:
      case 19: {
        // Up to a little over 10 minutes: the keep-alive's 500 s, Timer3's 15 s, the tones.
        static constexpr std::int64_t kSteps[] = {10, 80, 100, 2'000, 15'000, 60'000};
        // The longest step is 10 * 60,000 ms, or 600 seconds, enough to pass the keep-alive's 500
        // in one go.
        const std::int64_t ms = kSteps[in.Byte() % std::size(kSteps)];
        Advance(ms * (1 + in.Byte() % 10));
        break;
      }
      case 20:
        // The user sets the clock.
        wall += static_cast<std::int8_t>(in.Byte()) * 600;
        // Only the local time follows the change, by up to 21 hours 20 minutes back; the host's
        // running time stays, so timers do not fire because of it.
        host.localNow = WallTime(wall);
        break;
      case 21:
        c.OnStatusLineFree();
        break;
      case 22:
        switch (in.Byte() % 4) {
          case 0:
            c.ConnectNow();
            break;
          case 1:
            c.CloseIfInError();
            break;
          case 2: {
            std::string server = in.Name();
            // Adding 1 keeps the port between 1 and 256, so 0 is not tried.
            c.SetServer(std::move(server), static_cast<std::uint16_t>(in.Byte() + 1));
          } break;
          default:
            if (in.Byte() == 0) c.ExitClient();  // rare: nothing happens after it
        }
        break;
      case 23: {
        // The usual start in one step: connected, identified, accepted, the first list.
        host.state = SocketState::Connected;
        c.OnConnected();
        // Here both separators are always present, unlike in RecordShaped, so the acceptance has
        // all three of its parts.
        std::string pieces = SettingsPieces(in);
        pieces += wire::kAcceptedSeparator;
        pieces += MessagesPieces(in);
        pieces += wire::kAcceptedSeparator;
        pieces += in.Bool() ? "True" : "False";
        // Both records arrive in a single read, so the core has to handle the second one within
        // the same call.
        c.OnBytes(wire::BuildRecord("identify", "", "", "") +
                  wire::BuildRecord("accepted", pieces, in.Name(), ""));
        if (!c.exiting())
          c.OnBytes(
              wire::BuildUserList({"Bob", "Carol"}, {"Alice", "Bob", "Carol", "Dan"}, {"Van"}));
        break;
      }
      case 24: {
        // The banner menu's Display in Box and Reply; Reply reaches the core as the window's.
        Banners& banners = c.banners();
        banners.messageIndex = in.Byte() % 8;
        // Set again on every such step; the core it refers to stays the same for the whole run.
        dialogs.replyTo = [&c](const std::string& name) { c.SelectOnlyRecipient(name); };
        if (in.Bool())
          DisplayInBox(banners, dialogs);
        else
          Reply(banners, c.state().acceptedName, dialogs);
        break;
      }
      default:
        host.RunPending();
    }
  }
};

}  // namespace

// Plays one input against a fresh client. The first byte sets the switches and the rest is read as
// steps, so the same bytes give the same run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  Run run;
  ClientConfig config;
  config.serverName = "doriradu1";
  config.loginName = "alice";
  config.workstationName = "PC1";
  // Bit 0 keeps the inbox and bit 1 hides, so a byte of 3 sets both.
  const std::uint8_t switches = in.Byte();
  config.switches.inKeep = switches & 1;
  config.switches.hide = switches & 2;
  // Must match the core's switch, or the check of saved inbox entries would fail on correct
  // records.
  run.host.inKeep = config.switches.inKeep;
  run.host.localNow = WallTime(0);
  // The last argument gives the same 0.5 at every call, which leaves the input as the only source
  // of variation.
  run.core = std::make_unique<ClientCore>(run.host, config, [] { return 0.5; });
  run.host.core = run.core.get();
  run.core->Start();

  // The end of the input is noticed between steps only; a step that runs out midway finishes on
  // zeros.
  for (int step = 0; step < kMaxSteps && !in.empty() && !run.core->exiting(); ++step) {
    run.Step(in, true);
    // Work the step left pending runs before the bounds are checked, except once the client is
    // exiting.
    if (!run.core->exiting()) run.host.RunPending();
    CheckBounds(*run.core, run.host);
    if (std::getenv("FUZZ_TRACE"))
      std::fprintf(stderr, "step %d: accepted %d, inbox %zu, queued %zu, at %lld ms\n", step,
                   run.core->state().accepted, run.core->inbox().size(), run.core->queued().size(),
                   static_cast<long long>(run.host.nowMs()));
    // Nothing here reads these, and without clearing they would pile up over the steps.
    run.host.statusTexts.clear();
    run.host.tones.clear();
  }
  // The core goes first, while the host it was built on still exists.
  run.core.reset();
  return 0;
}
