// What one memo line costs, laid out and painted: Fusion's scroll bar, ours, and a bare list of lines.
#include <benchmark/benchmark.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStaticText>
#include <QStyleFactory>
#include <algorithm>
#include <memory>
#include <vector>

#include "shell/qt/plain_scroll_bar_style.h"

namespace {

QString Title(int i) { return QString::fromUtf8("はじめての西洋哲学史　水鏡選書 %1").arg(i); }

// The least a memo line could cost: one line of text per row, laid out once, only the new row
// painted. It neither wraps nor lets the user select or copy, which the run memo must, so it
// measures the floor a lighter memo could reach, not a memo to ship.
class TBareLines : public QAbstractScrollArea {
 public:
  TBareLines() { viewport()->setAttribute(Qt::WA_OpaquePaintEvent); }
  void Add(const QString& text) {
    QScrollBar* bar = verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    lines_.emplace_back(text);
    lines_.back().setTextFormat(Qt::PlainText);
    const int rows = std::max(1, viewport()->height() / RowHeight());
    bar->setPageStep(rows);
    bar->setRange(0, std::max(0, static_cast<int>(lines_.size()) - rows));
    if (atEnd) bar->setValue(bar->maximum());
    const int row = static_cast<int>(lines_.size()) - 1 - bar->value();
    viewport()->update(0, row * RowHeight(), viewport()->width(), RowHeight());
  }

 protected:
  void scrollContentsBy(int, int dy) override { viewport()->scroll(0, dy * RowHeight()); }
  void paintEvent(QPaintEvent* e) override {
    QPainter p(viewport());
    p.fillRect(e->rect(), palette().base());
    const int top = verticalScrollBar()->value();
    const int last = std::min(static_cast<int>(lines_.size()) - 1, top + e->rect().bottom() / RowHeight());
    for (int i = top + e->rect().top() / RowHeight(); i <= last; ++i)
      p.drawStaticText(2, (i - top) * RowHeight(), lines_[static_cast<std::size_t>(i)]);
  }

 private:
  int RowHeight() const { return fontMetrics().height(); }
  std::vector<QStaticText> lines_;
};

void Append(QPlainTextEdit& memo, const QString& line) { memo.appendPlainText(line); }
void Append(TBareLines& memo, const QString& line) { memo.Add(line); }

// A memo as the run page has it, shown on the offscreen platform and already past its first page
// of lines, so that every new line scrolls it and moves its scroll bar.
template <typename Widget>
struct Memo {
  explicit Memo(bool plainBars) {
    if (plainBars) {
      for (QScrollBar* bar : {edit.verticalScrollBar(), edit.horizontalScrollBar()}) {
        bar->setStyle(&bars);
        bar->setAttribute(Qt::WA_OpaquePaintEvent);
      }
    }
    edit.resize(560, 300);
    edit.show();
    for (int i = 0; i < 60; ++i) Add(i);
  }
  void Add(int i) {
    Append(edit, Title(i));
    QApplication::processEvents();
  }
  sorvik::TPlainScrollBarStyle bars{QStyleFactory::create("Fusion")};
  Widget edit;
};

void BM_MemoLine(benchmark::State& state) {
  Memo<QPlainTextEdit> memo(state.range(0) != 0);
  memo.edit.setReadOnly(true);
  memo.edit.setUndoRedoEnabled(false);
  int i = 0;
  for (auto _ : state) memo.Add(++i);
  state.SetLabel(state.range(0) ? "plain scroll bar" : "Fusion scroll bar");
}
BENCHMARK(BM_MemoLine)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_BareLine(benchmark::State& state) {
  Memo<TBareLines> memo(true);
  int i = 0;
  for (auto _ : state) memo.Add(++i);
  state.SetLabel("bare list of lines, plain scroll bar");
}
BENCHMARK(BM_BareLine)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
