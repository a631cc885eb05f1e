// TAnswerReader: an HTTP/1.1 answer read from bytes as they arrive: head, framing, body, whether the connection may
// stay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harvest/http/http_client.h"

namespace sorvik {

// How large an answer's head may grow: its status line and header lines, the interim (1xx)
// answers before it, and a chunked body's trailer each count against it. Real heads are a few
// hundred bytes to a few kilobytes; 64 KiB leaves room for any site's cookies and still ends a
// head that never ends within a millisecond.
inline constexpr std::size_t kMaxHeadBytes = 64 * 1024;

// The phrases of the answers that are no answer we can read.
std::string HeadTooLargePhrase();
inline constexpr const char* kMalformedAnswerPhrase = "Malformed answer from the server";
inline constexpr const char* kAnswerCutShortPhrase = "Connection closed before the answer was whole";

struct THeaderField {
  std::string Name;
  std::string Value;  // without the white space around it
};

// The status line and header fields of the final answer.
struct TAnswerHead {
  int MinorVersion = 1;  // HTTP/1.x
  int Status = 0;
  std::string Reason;  // the bytes after the status code and its space, up to the line's end
  std::vector<THeaderField> Fields;

  // The values of the fields named `name` (any letter case) joined with ", " as HTTP combines
  // repeated fields; none when there is no such field.
  std::optional<std::string> Field(std::string_view name) const;
  // Whether the comma-separated list of `name` holds `token` (any letter case).
  bool FieldHasToken(std::string_view name, std::string_view token) const;
};

// What the reader hands on as it goes. Either may end the answer early by returning false: the
// reader then takes nothing more.
class TAnswerSink {
 public:
  virtual ~TAnswerSink() = default;
  // The final answer's head came whole (interim 1xx answers are skipped), before any byte of its body.
  virtual bool OnHead(const TAnswerHead& head) = 0;
  // A piece of the body as the server meant it, the chunked framing taken off.
  virtual bool OnBody(const char* data, std::size_t size) = 0;
};

// Reads one answer to a GET (or to a CONNECT, whose successful answer has no body) from the bytes
// of its connection, in pieces of any size. The body ends as its head says: after its
// Content-Length, at the last chunk of a chunked body, or when the server closes the connection
// (a head with neither). Anything it cannot read fails the answer, never the program.
class TAnswerReader {
 public:
  enum class TState {
    Head,     // reading the status line and header lines
    Body,     // the head is whole; reading the body
    Done,     // the answer is whole
    Failed,   // no readable answer: Failure() says why
    Stopped,  // the sink wanted no more
  };
  enum class TRequestKind { Get, Connect };

  explicit TAnswerReader(TRequestKind kind = TRequestKind::Get) : kind_(kind) {}

  // Takes bytes of the connection; returns how many were part of this answer. Fewer than `size`
  // only once the answer is over (Done, Failed or Stopped); bytes after a whole answer belong to
  // nothing we asked for.
  std::size_t Feed(const char* data, std::size_t size, TAnswerSink& sink);
  // The server closed the connection: a body that runs to the close is whole; an answer still
  // waiting for bytes was cut short.
  void Close();

  TState State() const { return state_; }
  bool Over() const { return state_ != TState::Head && state_ != TState::Body; }
  // Whether any byte of the answer came.
  bool Began() const { return began_; }
  // Whether the final answer's head came whole; Head() is valid from then on.
  bool HeadCame() const { return headCame_; }
  const TAnswerHead& Head() const { return head_; }
  // Why the answer failed; meaningful in the Failed state.
  const TNoAnswer& Failure() const { return failure_; }
  // The answer is whole and neither side asked to close: the next request may use the connection.
  bool MayKeepConnection() const { return state_ == TState::Done && keep_; }
  // From the head on: whether the connection may be kept once the body is read to its end.
  bool KeepsConnectionAfterBody() const { return keep_; }

 private:
  enum class TFraming { None, Length, Chunked, UntilClose };
  enum class TChunkStep { Size, Data, DataEnd, Trailer };

  void Fail(TTransferFailure failure, std::string phrase);
  // One line of the head (without its line end).
  void TakeHeadLine(std::string_view line, TAnswerSink& sink);
  void TakeStatusLine(std::string_view line);
  void TakeFieldLine(std::string_view line);
  void EndOfHead(TAnswerSink& sink);
  void TakeChunkLine(std::string_view line);
  // Gathers bytes up to a line end into `line_`; true once it holds a whole line. A head's bytes
  // count against `limit` together, a chunk line's alone; past it the answer fails.
  bool GatherLine(const char*& at, const char* end, std::size_t limit);
  void Deliver(const char* data, std::size_t size, TAnswerSink& sink);
  std::size_t FeedBody(const char* data, std::size_t size, TAnswerSink& sink);

  TRequestKind kind_;
  TState state_ = TState::Head;
  bool began_ = false;
  bool headCame_ = false;
  bool keep_ = false;
  TAnswerHead head_;
  bool statusLineSeen_ = false;
  std::size_t headBytes_ = 0;  // of the head, interim heads and the trailer together
  std::string line_;           // the line being gathered
  TFraming framing_ = TFraming::None;
  std::uint64_t left_ = 0;  // body bytes still to come of the length or of the current chunk
  TChunkStep chunkStep_ = TChunkStep::Size;
  TNoAnswer failure_;
};

}  // namespace sorvik
