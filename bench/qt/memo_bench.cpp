// What one line added to the run page's memo costs, laid out and painted: with Fusion's own scroll bar and with ours.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyleFactory>
#include <memory>

#include "shell/qt/plain_scroll_bar_style.h"

namespace {

// A memo as the run page has it, shown on the offscreen platform and already past its first page
// of lines, so that every new line scrolls it and moves its scroll bar.
struct Memo {
  explicit Memo(bool plainBars) {
    edit.setReadOnly(true);
    edit.setUndoRedoEnabled(false);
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
    edit.appendPlainText(QString::fromUtf8("はじめての西洋哲学史　水鏡選書 %1").arg(i));
    QApplication::processEvents();
  }
  sorvik::TPlainScrollBarStyle bars{QStyleFactory::create("Fusion")};
  QPlainTextEdit edit;
};

void BM_MemoLine(benchmark::State& state) {
  Memo memo(state.range(0) != 0);
  int i = 0;
  for (auto _ : state) memo.Add(++i);
  state.SetLabel(state.range(0) ? "plain scroll bar" : "Fusion scroll bar");
}
BENCHMARK(BM_MemoLine)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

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
