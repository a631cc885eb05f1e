// Reading an HTTP/1.1 answer from its bytes: the head line by line, then the body by its framing.
//
// Conventions of this file:
// 1. A line ends at a line feed; a carriage return just before it is dropped, any other stays.
// 2. Every byte of a head (interim heads and a chunked body's trailer included) counts against
//    kMaxHeadBytes as it is gathered, so a head without end fails as soon as it passes the bound
//    and never holds more than that.
// 3. Blank lines before a status line are skipped, as stray line ends after an earlier body.
// 4. Only what HTTP/1.1 allows is read; a status line, header line or chunk line we cannot read
//    fails the answer as malformed rather than being guessed at.
#include "harvest/http/answer_reader.h"

#include <algorithm>
#include <cstring>

namespace sorvik {
namespace {

// A chunk's size line: hexadecimal digits and perhaps an extension nobody uses.
constexpr std::size_t kMaxChunkLine = 4096;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The items of a comma-separated field value, each trimmed; empty items skipped.
template <class F>
void ForEachItem(std::string_view list, F&& f) {
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view item = Trimmed(list.substr(0, comma));
    if (!item.empty()) f(item);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Content-Length: one decimal number, or the same one repeated; anything else is no length.
std::optional<std::uint64_t> ContentLength(std::string_view value) {
  std::optional<std::uint64_t> length;
  bool valid = true;
  ForEachItem(value, [&](std::string_view item) {
    // 18 digits stay below 2^63 and far above any page.
    if (item.size() > 18 || !std::all_of(item.begin(), item.end(), IsDigit)) {
      valid = false;
      return;
    }
    std::uint64_t n = 0;
    for (char c : item) n = n * 10 + static_cast<std::uint64_t>(c - '0');
    if (length && *length != n) valid = false;
    length = n;
  });
  return valid ? length : std::nullopt;
}

}  // namespace

std::string HeadTooLargePhrase() { return "Answer head larger than " + std::to_string(kMaxHeadBytes) + " bytes"; }

std::optional<std::string> TAnswerHead::Field(std::string_view name) const {
  std::optional<std::string> joined;
  for (const THeaderField& field : Fields) {
    if (!SameLetters(field.Name, name)) continue;
    if (joined) {
      *joined += ", ";
      *joined += field.Value;
    } else {
      joined = field.Value;
    }
  }
  return joined;
}

bool TAnswerHead::FieldHasToken(std::string_view name, std::string_view token) const {
  const std::optional<std::string> value = Field(name);
  bool found = false;
  if (value) ForEachItem(*value, [&](std::string_view item) { found = found || SameLetters(item, token); });
  return found;
}

void TAnswerReader::Fail(TTransferFailure failure, std::string phrase) {
  state_ = TState::Failed;
  failure_ = {failure, std::move(phrase)};
  line_.clear();
}

bool TAnswerReader::GatherLine(const char*& at, const char* end, std::size_t limit) {
  const void* lf = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
  const char* stop = lf ? static_cast<const char*>(lf) : end;
  const std::size_t taken = static_cast<std::size_t>(stop - at) + (lf ? 1 : 0);
  const bool inHead = state_ == TState::Head || chunkStep_ == TChunkStep::Trailer;
  if (inHead) {
    headBytes_ += taken;
    if (headBytes_ > limit) {
      Fail(TTransferFailure::HeadTooLarge, HeadTooLargePhrase());
      return false;
    }
  } else if (line_.size() + taken > limit) {
    Fail(TTransferFailure::Other, kMalformedAnswerPhrase);
    return false;
  }
  line_.append(at, stop);
  at += taken;
  if (!lf) return false;
  if (!line_.empty() && line_.back() == '\r') line_.pop_back();
  return true;
}

std::size_t TAnswerReader::Feed(const char* data, std::size_t size, TAnswerSink& sink) {
  const char* at = data;
  const char* const end = data + size;
  if (size > 0 && !Over()) began_ = true;
  while (at < end && !Over()) {
    const bool lines = state_ == TState::Head || (framing_ == TFraming::Chunked && chunkStep_ != TChunkStep::Data);
    if (!lines) {
      at += FeedBody(at, static_cast<std::size_t>(end - at), sink);
      continue;
    }
    const bool inHead = state_ == TState::Head || chunkStep_ == TChunkStep::Trailer;
    if (!GatherLine(at, end, inHead ? kMaxHeadBytes : kMaxChunkLine)) continue;
    // Taken where it lies, so the one buffer serves every line; nothing below changes it but a failure.
    if (state_ == TState::Head) {
      TakeHeadLine(line_, sink);
    } else {
      TakeChunkLine(line_);
    }
    line_.clear();
  }
  return static_cast<std::size_t>(at - data);
}

void TAnswerReader::Close() {
  if (Over()) return;
  if (state_ == TState::Body && framing_ == TFraming::UntilClose) {
    state_ = TState::Done;
    keep_ = false;
    return;
  }
  Fail(TTransferFailure::ConnectionLost, kAnswerCutShortPhrase);
}

void TAnswerReader::TakeHeadLine(std::string_view line, TAnswerSink& sink) {
  if (!statusLineSeen_) {
    if (!line.empty()) TakeStatusLine(line);
  } else if (line.empty()) {
    EndOfHead(sink);
  } else {
    TakeFieldLine(line);
  }
}

// "HTTP/1.x" SP three digits, then SP and the reason phrase, which may be empty or missing.
void TAnswerReader::TakeStatusLine(std::string_view line) {
  constexpr std::string_view kName = "HTTP/1.";
  if (line.size() < 12 || line.substr(0, kName.size()) != kName || !IsDigit(line[7]) || line[8] != ' ' ||
      !IsDigit(line[9]) || !IsDigit(line[10]) || !IsDigit(line[11]) || line[9] == '0' ||
      (line.size() > 12 && line[12] != ' ')) {
    Fail(TTransferFailure::Other, kMalformedAnswerPhrase);
    return;
  }
  statusLineSeen_ = true;
  head_.MinorVersion = line[7] - '0';
  head_.Status = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
  head_.Reason = line.size() > 12 ? std::string(line.substr(13)) : std::string();
}

void TAnswerReader::TakeFieldLine(std::string_view line) {
  // A line that starts blank continues the field before it (an old form servers still send).
  if (IsBlank(line.front())) {
    if (head_.Fields.empty()) return Fail(TTransferFailure::Other, kMalformedAnswerPhrase);
    std::string& value = head_.Fields.back().Value;
    const std::string_view more = Trimmed(line);
    if (!more.empty()) {
      if (!value.empty()) value += ' ';
      value += more;
    }
    return;
  }
  const std::size_t colon = line.find(':');
  const std::string_view name = line.substr(0, colon);
  if (colon == std::string_view::npos || name.empty() || std::any_of(name.begin(), name.end(), IsBlank))
    return Fail(TTransferFailure::Other, kMalformedAnswerPhrase);
  head_.Fields.push_back({std::string(name), std::string(Trimmed(line.substr(colon + 1)))});
}

void TAnswerReader::EndOfHead(TAnswerSink& sink) {
  if (head_.Status < 200) {
    // We never ask to switch protocols: what would follow is nothing we can read.
    if (head_.Status == 101) return Fail(TTransferFailure::Other, kMalformedAnswerPhrase);
    // An interim answer (100 Continue, 103 Early Hints): the real one follows.
    head_ = TAnswerHead();
    statusLineSeen_ = false;
    return;
  }
  keep_ = head_.MinorVersion >= 1 && !head_.FieldHasToken("Connection", "close");
  const std::optional<std::string> coding = head_.Field("Transfer-Encoding");
  const std::optional<std::string> length = head_.Field("Content-Length");
  if ((kind_ == TRequestKind::Connect && head_.Status / 100 == 2) || head_.Status == 204 || head_.Status == 304) {
    framing_ = TFraming::None;
  } else if (coding && head_.MinorVersion >= 1) {
    // The transfer codings apply in order; only a body whose last one is chunked ends before the close.
    std::string_view last;
    ForEachItem(*coding, [&](std::string_view item) { last = item; });
    framing_ = SameLetters(last, "chunked") ? TFraming::Chunked : TFraming::UntilClose;
  } else if (length) {
    const std::optional<std::uint64_t> n = ContentLength(*length);
    if (!n) return Fail(TTransferFailure::Other, kMalformedAnswerPhrase);
    framing_ = *n == 0 ? TFraming::None : TFraming::Length;
    left_ = *n;
  } else {
    framing_ = TFraming::UntilClose;
  }
  if (framing_ == TFraming::UntilClose) keep_ = false;
  state_ = TState::Body;
  headCame_ = true;
  if (!sink.OnHead(head_)) {
    state_ = TState::Stopped;
    return;
  }
  if (framing_ == TFraming::None) state_ = TState::Done;
}

void TAnswerReader::TakeChunkLine(std::string_view line) {
  switch (chunkStep_) {
    case TChunkStep::Size: {
      std::size_t at = 0;
      std::uint64_t size = 0;
      // 15 hexadecimal digits stay below 2^60, far past any page.
      while (at < line.size() && HexValue(line[at]) >= 0) {
        if (at == 15) return Fail(TTransferFailure::Other, kMalformedAnswerPhrase);
        size = size * 16 + static_cast<std::uint64_t>(HexValue(line[at++]));
      }
      std::string_view rest = Trimmed(line.substr(at));
      if (at == 0 || (!rest.empty() && rest.front() != ';'))
        return Fail(TTransferFailure::Other, kMalformedAnswerPhrase);
      left_ = size;
      chunkStep_ = size == 0 ? TChunkStep::Trailer : TChunkStep::Data;
      return;
    }
    case TChunkStep::DataEnd:
      if (!line.empty()) return Fail(TTransferFailure::Other, kMalformedAnswerPhrase);
      chunkStep_ = TChunkStep::Size;
      return;
    case TChunkStep::Trailer:
      // Trailer fields carry nothing we use; the blank line ends the answer.
      if (line.empty()) state_ = TState::Done;
      return;
    case TChunkStep::Data:
      return;
  }
}

void TAnswerReader::Deliver(const char* data, std::size_t size, TAnswerSink& sink) {
  if (size > 0 && !sink.OnBody(data, size)) state_ = TState::Stopped;
}

std::size_t TAnswerReader::FeedBody(const char* data, std::size_t size, TAnswerSink& sink) {
  if (framing_ == TFraming::UntilClose) {
    Deliver(data, size, sink);
    return size;
  }
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, left_));
  left_ -= n;
  const bool last = left_ == 0;
  Deliver(data, n, sink);
  if (last && state_ == TState::Body) {
    if (framing_ == TFraming::Length) {
      state_ = TState::Done;
    } else {
      chunkStep_ = TChunkStep::DataEnd;
    }
  }
  return n;
}

}  // namespace sorvik
