// What a harvest run needs of its window, by role: run control, run report, page source and host.
#pragma once

#include <concepts>

#include "books/run_ports/page_source.h"
#include "books/run_ports/run_control.h"
#include "books/run_ports/run_host.h"
#include "books/run_ports/run_report.h"

namespace sorvik {

// The run and book code see nothing else of the window. The roles are separate objects: the
// window's logic answers for control, report and host, the page fetcher beside it for the pages,
// so a page goes from the book code to the fetcher without passing through the window. A small
// value: copies refer to the same objects, which outlive the run.
struct TRunForm {
  TRunForm(TRunControl& control, TRunReport& report, TPageSource& pages, TRunHost& host)
      : Control(control), Report(report), Pages(pages), Host(host) {}
  // One object that plays every role, as tools' and tests' stand-in windows do.
  template <typename W>
  requires std::derived_from<W, TRunControl> && std::derived_from<W, TRunReport> && std::derived_from<W, TPageSource> &&
      std::derived_from<W, TRunHost>
      TRunForm(W& window) : TRunForm(window, window, window, window) {}

  TRunControl& Control;
  TRunReport& Report;
  TPageSource& Pages;
  TRunHost& Host;
};

}  // namespace sorvik
