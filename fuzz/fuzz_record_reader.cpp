// Arbitrary bytes in arbitrary reads through RecordReader, with and without a limit, as
// records and as views, checked against a plain split of the same bytes; a sink that
// destroys its reader; then the readers of the message sets on the same input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/wire/ClientMessages.h"
#include "common/wire/ManagerMessages.h"
#include "common/wire/NameList.h"
#include "common/wire/Record.h"
#include "common/wire/Separators.h"

namespace {

using namespace tovalo::wire;

void Check(bool ok) {
  if (!ok) std::abort();
}

// The input's first bytes choose the limit and the read sizes; the rest is the stream.
struct Plan {
  std::size_t limit = 0;
  std::vector<std::size_t> readSizes;
  std::string_view stream;
};

Plan MakePlan(std::string_view input) {
  Plan plan;
  if (input.size() < 2) {
    plan.readSizes = {1};
    plan.stream = input;
    return plan;
  }
  plan.limit = static_cast<unsigned char>(input[0]) + 1;
  const std::size_t count = static_cast<unsigned char>(input[1]) % 8 + 1;
  input.remove_prefix(2);
  for (std::size_t i = 0; i < count && !input.empty(); ++i) {
    plan.readSizes.push_back(static_cast<unsigned char>(input[0]) % 64 + 1);
    input.remove_prefix(1);
  }
  if (plan.readSizes.empty()) plan.readSizes = {1};
  plan.stream = input;
  return plan;
}

// What the stream must give: the bytes before each terminator, in order.
std::vector<std::string_view> ExpectedRaws(std::string_view stream, std::size_t& tail) {
  std::vector<std::string_view> raws;
  for (std::size_t at = stream.find(kRecordTerminator); at != std::string_view::npos;
       at = stream.find(kRecordTerminator)) {
    raws.push_back(stream.substr(0, at));
    stream.remove_prefix(at + 1);
  }
  tail = stream.size();
  return raws;
}

void CheckFields(const Record& r) {
  if (r.raw.empty()) return Check(r.fields.empty());
  Check(BuildNameList(r.fields, kFieldSeparator) == r.raw + kFieldSeparator);
}

// A view must say what the copied record says, field by field.
void CheckView(const RecordView& view, Record& copy) {
  view.CopyTo(copy);
  CheckFields(copy);
  Check(copy.raw == view.raw && copy.fields.size() == view.fieldCount);
  for (std::size_t i = 0; i <= copy.fields.size(); ++i) Check(view.field(i) == copy.field(i));
  Check(view.wellFormed() == copy.wellFormed());
  // A record kept aside and cut again later reads the same.
  const RecordView again = ViewRecord(copy.raw);
  Check(again.raw == view.raw && again.fieldCount == view.fieldCount);
  for (std::size_t i = 0; i <= view.fieldCount; ++i) Check(again.field(i) == view.field(i));
}

enum class Mode { Records, Views };

// Feeds the stream in the plan's reads and checks every record and the buffer after each read.
void RunReader(const Plan& plan, std::size_t limit, Mode mode) {
  std::size_t tail = 0;
  std::vector<std::string_view> expected = ExpectedRaws(plan.stream, tail);
  bool overflowExpected = limit != 0 && tail > limit;
  if (limit != 0) {
    std::erase_if(expected, [&](std::string_view raw) {
      const bool tooLong = raw.size() > limit;
      overflowExpected |= tooLong;
      return tooLong;
    });
  }
  RecordReader reader(limit);
  std::size_t next = 0, sinceTerminator = 0;
  std::string_view rest = plan.stream;
  for (std::size_t i = 0; !rest.empty(); ++i) {
    const std::string_view read = rest.substr(0, plan.readSizes[i % plan.readSizes.size()]);
    rest.remove_prefix(read.size());
    if (mode == Mode::Records) {
      reader.Feed(read, [&](const Record& r) {
        Check(next < expected.size() && r.raw == expected[next]);
        CheckFields(r);
        ++next;
      });
    } else {
      Record copy;
      reader.FeedViews(read, [&](const RecordView& v) {
        Check(next < expected.size() && v.raw == expected[next]);
        CheckView(v, copy);
        ++next;
      });
    }
    const std::size_t last = read.rfind(kRecordTerminator);
    sinceTerminator =
        last == std::string_view::npos ? sinceTerminator + read.size() : read.size() - last - 1;
    Check(reader.buffered() <= sinceTerminator);
    Check(limit == 0 ? reader.buffered() == sinceTerminator : reader.buffered() <= limit);
  }
  Check(next == expected.size());
  Check(reader.overflowed() == overflowExpected);
}

// The sink destroys its reader at the k-th record: the read must end there, untouched.
void RunDestroyingSink(const Plan& plan) {
  const std::size_t k = plan.readSizes.front() % 4;
  auto reader = std::make_unique<RecordReader>(plan.limit);
  std::size_t seen = 0;
  std::string_view rest = plan.stream;
  for (std::size_t i = 0; reader != nullptr && !rest.empty(); ++i) {
    const std::string_view read = rest.substr(0, plan.readSizes[i % plan.readSizes.size()]);
    rest.remove_prefix(read.size());
    reader->Feed(read, [&](Record&& r) {
      Check(reader != nullptr);
      CheckFields(r);
      if (seen++ == k) reader.reset();
    });
  }
}

// Parsing what a parser gave, built again, gives the same.
void RunManagerReaders(std::string_view input) {
  const DirectoryDump dump = ParseDirectoryDump(input);
  Check(ParseDirectoryDump(BuildDirectoryDump(dump)) == dump);

  const std::string body = CutUploadBody(input);
  Check(body.size() == (input.size() < 20 ? 0 : input.size() - 20));
  for (std::string_view text : {std::string_view(body), input}) {
    const std::vector<SettingLine> lines = SplitUploadLines(text);
    std::vector<std::string> built;
    for (const SettingLine& l : lines)
      built.push_back(BuildLine(l.command, l.field1, l.field2, l.field3));
    std::string joined = BuildNameList(built, kLineSeparator);
    if (!joined.empty()) joined.pop_back();
    Check(SplitUploadLines(joined) == lines);
  }
}

void RunClientReaders(std::string_view input) {
  RecordReader reader;
  reader.Feed(input, [](const Record& r) {
    const Accepted accepted = ParseAccepted(r);
    Check(accepted.settings.size() + accepted.messages.size() <= r.field(1).size());
    const UserList list = ParseUserList(r);
    Check(list.connected.size() <= r.field(1).size());
    const SentMessage message = ParseMessage(r);
    Check(BuildNameList(message.recipients, kRecipientMark).size() <= r.field(3).size());
    (void)ParseConnectedUsers(r);
    (void)ParseManagerAccepted(r);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const Plan plan = MakePlan(input);
  for (const Mode mode : {Mode::Records, Mode::Views}) {
    RunReader(plan, 0, mode);
    RunReader(plan, plan.limit, mode);
  }
  RunDestroyingSink(plan);
  RunManagerReaders(input);
  RunClientReaders(input);
  return 0;
}
