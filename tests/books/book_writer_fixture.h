// The set-up the book writer's tests share: a host folder without a book master file, and a run state over a fake
// window.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "books/run_ports/run_state.h"
#include "fake_run_form.h"
#include "test_env.h"

namespace sorvik::test {

class BookWriterFixture : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(form.ExeDir);
    masterPath = form.ExeDir + "../QuirvoMas.csv";
    // Cases may share one process (on Windows they do): each starts without a master file.
    std::filesystem::remove(masterPath);
  }
  // The book master file's bytes, "<none>" while there is none.
  std::string Master() const { return std::filesystem::exists(masterPath) ? ReadBytes(masterPath) : "<none>"; }

  FakeRunForm form;
  TRunState state{form};
  std::string masterPath;
};

}  // namespace sorvik::test
