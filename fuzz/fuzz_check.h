// The fuzz targets' check: fails loudly with the broken rule, so libFuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>

// assert would vanish in a release build; this never does.
#define SORVIK_CHECK(cond)                                                   \
  do {                                                                       \
    if (!(cond)) {                                                           \
      std::fprintf(stderr, "check failed: %s (line %d)\n", #cond, __LINE__); \
      std::abort();                                                          \
    }                                                                        \
  } while (0)
