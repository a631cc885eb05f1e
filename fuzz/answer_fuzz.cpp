// Fuzzes the HTTP/1.1 answer reader: no bytes ever crash it or make it hold more than the head's
// bound, and however the bytes are split the answer reads the same.
//
// Input: the first byte chooses where the rest is split (and whether the connection closes
// after it, and whether the request was a CONNECT); the rest is what the server sent.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "harvest/http/answer_reader.h"

namespace {

using namespace sorvik;

class Collect : public TAnswerSink {
 public:
  int heads = 0;
  std::string body;
  bool OnHead(const TAnswerHead&) override {
    ++heads;
    return true;
  }
  bool OnBody(const char* data, std::size_t size) override {
    SORVIK_CHECK(heads == 1);
    SORVIK_CHECK(size > 0);
    body.append(data, size);
    return true;
  }
};

struct Outcome {
  TAnswerReader::TState state;
  int heads;
  std::string body;
  bool keep;
  std::size_t used;
  int status;
  std::string reason;
};

Outcome Read(std::string_view bytes, std::size_t step, bool close, TAnswerReader::TRequestKind kind) {
  TAnswerReader reader(kind);
  Collect sink;
  std::size_t used = 0;
  for (std::size_t at = 0; at < bytes.size() && !reader.Over(); at += step) {
    const std::string_view piece = bytes.substr(at, step);
    const std::size_t took = reader.Feed(piece.data(), piece.size(), sink);
    SORVIK_CHECK(took <= piece.size());
    SORVIK_CHECK(took == piece.size() || reader.Over());
    used += took;
  }
  if (close) reader.Close();
  SORVIK_CHECK(sink.heads <= 1);
  SORVIK_CHECK(sink.body.size() <= used);
  SORVIK_CHECK(reader.HeadCame() == (sink.heads == 1));
  // Every byte before the final head is a head's: no more than the bound is ever taken for them.
  if (!reader.HeadCame()) SORVIK_CHECK(used <= kMaxHeadBytes);
  return {reader.State(),
          sink.heads,
          sink.body,
          reader.MayKeepConnection(),
          used,
          reader.HeadCame() ? reader.Head().Status : 0,
          reader.HeadCame() ? reader.Head().Reason : ""};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t control = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t step = 1 + (control & 31);
  const bool close = (control & 32) != 0;
  const auto kind = (control & 64) ? TAnswerReader::TRequestKind::Connect : TAnswerReader::TRequestKind::Get;
  const Outcome whole = Read(bytes, bytes.size() + 1, close, kind);
  const Outcome split = Read(bytes, step, close, kind);
  SORVIK_CHECK(whole.state == split.state);
  SORVIK_CHECK(whole.heads == split.heads);
  SORVIK_CHECK(whole.body == split.body);
  SORVIK_CHECK(whole.keep == split.keep);
  SORVIK_CHECK(whole.status == split.status);
  SORVIK_CHECK(whole.reason == split.reason);
  if (whole.state == TAnswerReader::TState::Done) SORVIK_CHECK(whole.used == split.used);
  return 0;
}
