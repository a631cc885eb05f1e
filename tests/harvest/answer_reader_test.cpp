// TAnswerReader: a table of answers, each fed whole, byte by byte and split at every byte; the head's size bound.
#include "harvest/http/answer_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sorvik {
namespace {

using State = TAnswerReader::TState;
using Kind = TAnswerReader::TRequestKind;

// Keeps what the reader hands on; may refuse the head or the body.
class Collect : public TAnswerSink {
 public:
  // A refusal is given after the call has been recorded, so the counts and bytes include the piece
  // that was refused.
  bool refuseHead = false;
  bool refuseBody = false;
  int heads = 0;
  std::string body;

  bool OnHead(const TAnswerHead&) override {
    ++heads;
    return !refuseHead;
  }
  bool OnBody(const char* data, std::size_t size) override {
    // The reader must not call with nothing to hand on, even when it is fed an empty piece or the
    // body has length 0.
    EXPECT_GT(size, 0u);
    body.append(data, size);
    return !refuseBody;
  }
};

// What one way of feeding made of an answer.
struct Outcome {
  // The defaults are what remains when no head arrives: status 0 and an empty reason. Rows that
  // fail inside the head expect these values.
  State state = State::Head;
  int heads = 0;
  int status = 0;
  std::string reason;
  std::string body;
  bool keep = false;
  std::size_t unused = 0;  // bytes of the input the answer did not take
  TTransferFailure failure = TTransferFailure::Other;
  std::string phrase;
  bool began = false;
  std::optional<std::string> field;  // of the row's field name
};

// Feeds `pieces` in order (each until the reader stops taking), then the close when asked.
Outcome Read(const std::vector<std::string_view>& pieces, Kind kind, bool close, const char* fieldName) {
  TAnswerReader reader(kind);
  Collect sink;
  Outcome out;
  // Pieces are offered even after the answer is over. The reader then takes 0 bytes of them and
  // they count as unused, which makes the sum independent of the splitting: "okEXTRA" with length
  // 2 leaves 5 whether it comes whole or in single bytes.
  for (std::string_view piece : pieces) {
    const std::size_t used = reader.Feed(piece.data(), piece.size(), sink);
    out.unused += piece.size() - used;
    // Taking less than was offered is allowed only when the answer has ended; otherwise bytes
    // would be lost, since the loop does not offer the rest again.
    if (used < piece.size()) {
      EXPECT_TRUE(reader.Over());
    }
  }
  // The close comes after the last piece. It completes a body that has neither length nor chunks
  // ("UntilTheClose" ends as Done with "abc") and fails an answer that still lacks bytes.
  if (close) reader.Close();
  out.state = reader.State();
  out.heads = sink.heads;
  out.body = sink.body;
  out.keep = reader.MayKeepConnection();
  out.began = reader.Began();
  // The head is asked for only once it has come; a failure before that leaves status, reason and
  // field at their defaults.
  if (reader.HeadCame()) {
    out.status = reader.Head().Status;
    out.reason = reader.Head().Reason;
    if (fieldName) out.field = reader.Head().Field(fieldName);
  }
  if (out.state == State::Failed) {
    out.failure = reader.Failure().Failure;
    out.phrase = reader.Failure().Phrase;
  }
  return out;
}

// The defaults describe a complete 200 OK to a GET on a connection that may be kept, so a short
// row states just its name, bytes and body. A failing row has to set keep to false itself. The
// rows are filled by position: a new member belongs at the end, or the values shift.
struct AnswerRow {
  const char* name;
  std::string bytes;
  bool close = false;  // the server closes the connection after the bytes
  State state = State::Done;
  int status = 200;
  std::string reason = "OK";
  std::string body;
  bool keep = true;
  std::size_t unused = 0;
  const char* phrase = "";  // of a failure
  Kind kind = Kind::Get;
  const char* fieldName = nullptr;
  std::optional<std::string> field = std::nullopt;
  friend void PrintTo(const AnswerRow& r, std::ostream* os) { *os << r.name; }
};

// Both phrases are compared exactly with the reader's, so a change of wording there must be made
// here too.
constexpr char kMalformed[] = "Malformed answer from the server";
constexpr char kCut[] = "Connection closed before the answer was whole";

// Rows of good answers first, then malformed ones, then those cut off by the close. Chunk sizes
// are hexadecimal: in "Chunked", 5 and A give 5 + 10 = 15 body bytes, and the extension after the
// semicolon and the trailer leave no trace in the body. Where a chunked encoding meets a
// Content-Length, the chunks decide: the row with length 3 yields the 2 bytes "ab".
const AnswerRow kAnswerRows[] = {
    {"ContentLength", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, State::Done, 200, "OK", "hello"},
    // The phrase is the server's, byte for byte: code page 932, two blanks and all.
    {"ReasonBytesAsSent", "HTTP/1.1 403 \x83\x41\x83\x4E  x \r\nContent-Length: 0\r\n\r\n", false, State::Done, 403,
     "\x83\x41\x83\x4E  x ", ""},
    {"NoReasonPhrase", "HTTP/1.1 200\r\nContent-Length: 2\r\n\r\nab", false, State::Done, 200, "", "ab"},
    {"EmptyReasonPhrase", "HTTP/1.1 200 \r\nContent-Length: 2\r\n\r\nab", false, State::Done, 200, "", "ab"},
    {"Chunked",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\nA;name=value\r\n0123456789\r\n0\r\n"
     "X-Trailer: y\r\n\r\n",
     false, State::Done, 200, "OK", "hello0123456789"},
    {"ChunkedInCapitalsBeforeALength",
     "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: CHUNKED\r\n\r\n2\r\nab\r\n0\r\n\r\n", false,
     State::Done, 200, "OK", "ab"},
    {"UntilTheClose", "HTTP/1.1 200 OK\r\n\r\nabc", true, State::Done, 200, "OK", "abc", false},
    {"ConnectionClose", "HTTP/1.1 200 OK\r\nConnection: keep-alive, Close\r\nContent-Length: 1\r\n\r\nx", false,
     State::Done, 200, "OK", "x", false},
    {"Http10NeverKept", "HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nContent-Length: 1\r\n\r\nx", false, State::Done,
     200, "OK", "x", false},
    {"InterimAnswersSkipped",
     "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: "
     "2\r\n\r\nok",
     false, State::Done, 200, "OK", "ok", true, 0, "", Kind::Get, "Link", std::nullopt},
    {"NoContent", "HTTP/1.1 204 No Content\r\n\r\n", false, State::Done, 204, "No Content", ""},
    {"NotModifiedHasNoBody", "HTTP/1.1 304 Not Modified\r\nContent-Length: 100\r\n\r\n", false, State::Done, 304,
     "Not Modified", ""},
    {"BareLineFeeds", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", false, State::Done, 200, "OK", "ok"},
    {"FoldedField", "HTTP/1.1 200 OK\r\nX-Note: a\r\n \t b \r\nContent-Length: 0\r\n\r\n", false, State::Done, 200,
     "OK", "", true, 0, "", Kind::Get, "x-note", "a b"},
    {"RepeatedFieldsJoined", "HTTP/1.1 200 OK\r\nX-Note: a\r\nContent-Length: 0\r\nx-note:b\r\n\r\n", false,
     State::Done, 200, "OK", "", true, 0, "", Kind::Get, "X-Note", "a, b"},
    {"BlankLinesBeforeTheStatusLine", "\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, State::Done, 200,
     "OK", ""},
    {"SameLengthTwice", "HTTP/1.1 200 OK\r\nContent-Length: 3, 3\r\n\r\nabc", false, State::Done, 200, "OK", "abc"},
    {"BytesAfterTheAnswer", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokEXTRA", false, State::Done, 200, "OK", "ok",
     true, 5},
    {"TunnelOpened", "HTTP/1.1 200 Connection established\r\n\r\n", false, State::Done, 200, "Connection established",
     "", true, 0, "", Kind::Connect},
    {"TunnelRefusedWithABody", "HTTP/1.1 403 Forbidden\r\nContent-Length: 2\r\n\r\nno", false, State::Done, 403,
     "Forbidden", "no", true, 0, "", Kind::Connect},

    {"TwoLengths", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", false, State::Failed, 0, "",
     "", false, 0, kMalformed},
    {"NegativeLength", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false, State::Failed, 0, "", "", false, 0,
     kMalformed},
    {"NoHttpAtAll", "<html>hello</html>\r\n", false, State::Failed, 0, "", "", false, 0, kMalformed},
    {"TwoDigitStatus", "HTTP/1.1 20 OK\r\n\r\n", false, State::Failed, 0, "", "", false, 0, kMalformed},
    {"HttpTwo", "HTTP/2 200\r\n\r\n", false, State::Failed, 0, "", "", false, 0, kMalformed},
    {"FieldWithoutColon", "HTTP/1.1 200 OK\r\nContent-Length 5\r\n\r\nhello", false, State::Failed, 0, "", "", false, 0,
     kMalformed},
    {"BlankBeforeColon", "HTTP/1.1 200 OK\r\nContent-Length : 5\r\n\r\nhello", false, State::Failed, 0, "", "", false,
     0, kMalformed},
    {"ProtocolSwitch", "HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\nxx", false, State::Failed, 0, "", "",
     false, 0, kMalformed},
    {"BadChunkSize", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false, State::Failed, 200, "OK", "",
     false, 0, kMalformed},
    {"ChunkWithoutItsLineEnd", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabXY\r\n0\r\n\r\n", false,
     State::Failed, 200, "OK", "ab", false, 0, kMalformed},
    {"ChunkTooLargeToCount", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1000000000000000\r\n", false,
     State::Failed, 200, "OK", "", false, 0, kMalformed},

    {"CutInTheBody", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", true, State::Failed, 200, "OK", "abc", false,
     0, kCut},
    {"CutInTheHead", "HTTP/1.1 200 OK\r\nConte", true, State::Failed, 0, "", "", false, 0, kCut},
    {"CutInAChunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel", true, State::Failed, 200, "OK",
     "hel", false, 0, kCut},
    {"CutBeforeTheLastChunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n", true, State::Failed,
     200, "OK", "ab", false, 0, kCut},
    {"ClosedWithoutAByte", "", true, State::Failed, 0, "", "", false, 0, kCut},
};

class AnswerTable : public testing::TestWithParam<AnswerRow> {
 protected:
  // Compares one reading with the row; `how` names the way of feeding, so a failure tells which
  // split caused it.
  void Expect(const Outcome& got, const std::string& how) {
    const AnswerRow& row = GetParam();
    SCOPED_TRACE(how);
    EXPECT_EQ(got.state, row.state);
    EXPECT_EQ(got.status, row.status);
    EXPECT_EQ(got.reason, row.reason);
    EXPECT_EQ(got.body, row.body);
    EXPECT_EQ(got.keep, row.keep);
    // A row's status of 0 stands for "no head was handed on". Otherwise the sink sees exactly one,
    // also after interim answers: the 100 and 103 before the 200 are not counted.
    EXPECT_EQ(got.heads, row.status == 0 ? 0 : 1);
    // A single byte is enough for the answer to have begun, even one that turns out malformed; the
    // row without bytes is the one that expects false.
    EXPECT_EQ(got.began, !row.bytes.empty());
    if (row.state == State::Failed) {
      // The kind of failure follows from the phrase: a cut answer is ConnectionLost, a malformed
      // one is Other. The row's pointer is made a string first, so that the text is compared and
      // not the addresses.
      EXPECT_EQ(got.phrase, row.phrase);
      EXPECT_EQ(got.failure,
                std::string(row.phrase) == kCut ? TTransferFailure::ConnectionLost : TTransferFailure::Other);
    } else {
      // Compared for complete answers alone; the failing rows leave their count at 0 whatever the
      // reader took.
      EXPECT_EQ(got.unused, row.unused);
    }
    // An expected nullopt is a check as well: the Link field of the 103 answer must not appear in
    // the head of the 200 that follows.
    if (row.fieldName) {
      EXPECT_EQ(got.field, row.field);
    }
  }
};

TEST_P(AnswerTable, ReadsTheSameHoweverTheBytesArrive) {
  const AnswerRow& row = GetParam();
  // The pieces are views into the row's own string, which outlives the readings; nothing is
  // copied.
  const std::string_view bytes = row.bytes;
  Expect(Read({bytes}, row.kind, row.close, row.fieldName), "whole");
  // For the empty row this list stays empty, so the reader sees the close without any Feed before
  // it.
  std::vector<std::string_view> single;
  for (std::size_t i = 0; i < bytes.size(); ++i) single.push_back(bytes.substr(i, 1));
  Expect(Read(single, row.kind, row.close, row.fieldName), "byte by byte");
  // Both ends are included, so an empty piece is fed first once and last once. An answer of n
  // bytes is read n + 3 times: the 43 bytes of "ContentLength" give 44 splits, the whole and the
  // single bytes, 46 in all.
  for (std::size_t at = 0; at <= bytes.size(); ++at)
    Expect(Read({bytes.substr(0, at), bytes.substr(at)}, row.kind, row.close, row.fieldName),
           "split at " + std::to_string(at));
}

// The row's name becomes the test's name, so it must be unique and made of letters and digits, as
// GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Rows, AnswerTable, testing::ValuesIn(kAnswerRows),
                         [](const testing::TestParamInfo<AnswerRow>& info) { return std::string(info.param.name); });

// --- The sink may end an answer ----------------------------------------------------------------

TEST(AnswerReader, AHeadTheSinkRefusesHandsOnNoBody) {
  const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello";
  TAnswerReader reader;
  Collect sink;
  sink.refuseHead = true;
  // The head is 38 of the 43 bytes. Feed takes it up to the blank line and leaves the 5 body bytes
  // untouched; as they would still be on the connection, it may not be used again.
  EXPECT_EQ(reader.Feed(answer.data(), answer.size(), sink), answer.size() - 5);
  EXPECT_EQ(reader.State(), State::Stopped);
  EXPECT_EQ(sink.body, "");
  EXPECT_FALSE(reader.MayKeepConnection());
}

TEST(AnswerReader, ABodyTheSinkRefusesEndsThere) {
  const std::string answer = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n2\r\ncd\r\n0\r\n\r\n";
  TAnswerReader reader;
  Collect sink;
  sink.refuseBody = true;
  reader.Feed(answer.data(), answer.size(), sink);
  EXPECT_EQ(reader.State(), State::Stopped);
  // The sink records "ab" and then refuses it, so the second chunk, "cd", must not be handed on
  // although it came in the same Feed.
  EXPECT_EQ(sink.body, "ab");
  EXPECT_FALSE(reader.MayKeepConnection());
}

// --- The head's size bound ---------------------------------------------------------------------

constexpr char kHeadTooLarge[] = "Answer head larger than 65536 bytes";

// A head of exactly `size` bytes: the status line, one padding field, the blank line.
std::string HeadOfSize(std::size_t size) {
  // The start is 17 + 19 + 7 = 43 bytes and the two line ends after the padding are 4 more. The
  // size must therefore be at least 47: below that the unsigned subtraction wraps and asks for a
  // huge string.
  const std::string start = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nX-Pad: ";
  return start + std::string(size - start.size() - 4, 'a') + "\r\n\r\n";
}

TEST(AnswerReader, AHeadAtTheBoundIsRead) {
  const std::string head = HeadOfSize(kMaxHeadBytes);
  TAnswerReader reader;
  Collect sink;
  EXPECT_EQ(reader.Feed(head.data(), head.size(), sink), head.size());
  EXPECT_EQ(reader.State(), State::Done);
  // The padding is the head less the 47 fixed bytes, which for a bound of 65536 is 65489. A change
  // to the fixed text in HeadOfSize changes the 47 as well.
  EXPECT_EQ(reader.Head().Field("X-Pad")->size(), kMaxHeadBytes - 47);
}

// An empty piece means that the start alone passes the bound.
struct EndlessHeadRow {
  const char* name;
  std::string start;
  std::string piece;  // repeated without end
  friend void PrintTo(const EndlessHeadRow& r, std::ostream* os) { *os << r.name; }
};

// The repeated field line is 66 bytes, so the bound is passed in the middle of a line. An interim
// answer is just 25 bytes, so that row fails only if the heads of successive answers are added up.
// The trailer row shows that fields after the last chunk are bounded too, with one body byte
// handed on before them.
const EndlessHeadRow kEndlessHeads[] = {
    {"OneByteTooMany", HeadOfSize(kMaxHeadBytes + 1), ""},
    {"EndlessFieldLines", "HTTP/1.1 200 OK\r\n", "X-Pad: " + std::string(57, 'a') + "\r\n"},
    {"EndlessFieldLine", "HTTP/1.1 200 OK\r\nX-Pad: ", std::string(4096, 'a')},
    {"EndlessStatusLine", "HTTP/1.1 200 ", std::string(4096, 'a')},
    {"EndlessInterimAnswers", "", "HTTP/1.1 100 Continue\r\n\r\n"},
    {"EndlessTrailer", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nx\r\n0\r\n",
     "X-Pad: " + std::string(57, 'a') + "\r\n"},
};

class EndlessHead : public testing::TestWithParam<EndlessHeadRow> {};

// However it comes, a head past the bound fails the answer within the bound's bytes (and a piece),
// and the reader takes nothing more.
TEST_P(EndlessHead, FailsOnceItPassesTheBound) {
  const EndlessHeadRow& row = GetParam();
  TAnswerReader reader;
  Collect sink;
  std::size_t fed = reader.Feed(row.start.data(), row.start.size(), sink);
  std::string piece = row.piece;
  // The cap of four bounds ends the loop when a reader never fails, and the check for an empty
  // piece does so where `fed` could no longer grow; the ASSERT then reports it.
  while (!reader.Over() && !piece.empty() && fed < 4 * kMaxHeadBytes)
    fed += reader.Feed(piece.data(), piece.size(), sink);
  ASSERT_EQ(reader.State(), State::Failed);
  EXPECT_EQ(reader.Failure().Failure, TTransferFailure::HeadTooLarge);
  EXPECT_EQ(reader.Failure().Phrase, kHeadTooLarge);
  // The allowance is the longest piece, 4096 bytes, as the piece that passes the bound may be
  // taken whole. "EndlessStatusLine" passes it with its 16th piece: 13 + 16 * 4096 = 65549.
  EXPECT_LE(fed, kMaxHeadBytes + 4096);
  EXPECT_EQ(reader.Feed(piece.data(), piece.size(), sink), 0u);
  // The one byte allowed is the "x" of the trailer row; the other rows never get as far as a body.
  EXPECT_LE(sink.body.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Rows, EndlessHead, testing::ValuesIn(kEndlessHeads),
                         [](const testing::TestParamInfo<EndlessHeadRow>& info) {
                           return std::string(info.param.name);
                         });

TEST(AnswerReader, AnEndlessChunkLineIsMalformed) {
  // The chunk's size is followed by a semicolon, so what comes after it is an extension without a
  // line end.
  const std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1;";
  const std::string piece(1000, 'x');
  TAnswerReader reader;
  Collect sink;
  reader.Feed(head.data(), head.size(), sink);
  // At most 10,000 bytes are fed, far below the 65536 of the head's bound. The reader must
  // therefore give up on the chunk line by a smaller limit, and report it as malformed and not as
  // too large a head.
  for (int i = 0; i < 10 && !reader.Over(); ++i) reader.Feed(piece.data(), piece.size(), sink);
  ASSERT_EQ(reader.State(), State::Failed);
  EXPECT_EQ(reader.Failure().Phrase, kMalformed);
}

}  // namespace
}  // namespace sorvik
