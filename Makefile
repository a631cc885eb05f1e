# Sorvik's front door: make demo, make test; also bench, fuzz and sanitize.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
WERROR := $(if $(filter true 1 yes,$(CI)),ON,OFF)
CMAKE_COMMON := -G Ninja -DSORVIK_WERROR=$(WERROR)

.PHONY: all deps configure build configure-windows windows test demo demo-host demo-windows package-windows \
  screenshots bench bench-windows configure-fuzz fuzz-build fuzz sanitize clean

all: build

deps:
	@./scripts/install-deps

configure: deps
	cmake -S . -B build $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build build -j $(JOBS)

# Windows: cross-built with MinGW-w64 (cmake/mingw-w64-x86_64.cmake); its tests run under Wine,
# the fetcher's against the fixture server of the Linux build.
# The toolchain file counts only on the first configure; later ones are told not to warn of it.
NATIVE_FIXTURE_SERVER := $(CURDIR)/build/tools/fixture-server/sorvik-fixture-server
configure-windows: deps
	cmake -S . -B build-windows $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release --no-warn-unused-cli \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DSORVIK_NATIVE_FIXTURE_SERVER=$(NATIVE_FIXTURE_SERVER)

windows: configure-windows
	cmake --build build-windows -j $(JOBS)

# The Linux cases mostly wait (on a child, a server, a timer), so four run per core. The Windows
# suites are few processes under one wineserver, as many as there are cores, longest first.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 4 )))
test: build windows
	ctest --test-dir build --output-on-failure -j $(TEST_JOBS) --timeout 600
	ctest --test-dir build-windows --output-on-failure -j $(JOBS) --timeout 600

# Only what the demo runs: the plug-in (with the tool that embeds its version) and the site server.
demo: configure
	cmake --build build -j $(JOBS) --target sorvik sorvik-fixture-server
	./scripts/run-demo build

# The demo site served until Ctrl-C, and a host folder for harvests by hand in build/demo-host/.
demo-host: configure
	cmake --build build -j $(JOBS) --target sorvik sorvik-fixture-server sorvik-inspect
	./scripts/serve-demo build

# The same harvest by sorvik.exe under Wine, on your display when there is one, else on a virtual
# one; the site server is the Linux build's.
demo-windows: configure windows
	cmake --build build -j $(JOBS) --target sorvik-fixture-server
	./scripts/run-demo --windows build-windows build

# A zip for Windows users: sorvik.exe and its install notes in Japanese and English. Only the
# program is built, not the tests and benches of the Windows tree.
package-windows: configure-windows
	cmake --build build-windows -j $(JOBS) --target sorvik
	./scripts/package-windows build-windows

# The README's pictures of both windows (docs/screenshots/), taken on a virtual display.
screenshots: build windows
	./scripts/take-screenshots build build-windows docs/screenshots

bench: deps
	cmake -S . -B build-bench $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release -DSORVIK_TESTS=OFF
	cmake --build build-bench -j $(JOBS)
	./scripts/run-bench build-bench

# The tokenizer's rate and the fetcher's costs under Wine; the prefix is the Windows test suite's own.
bench-windows: configure windows
	cmake --build build -j $(JOBS) --target sorvik-fixture-server
	cmake --build build-windows -j $(JOBS) --target benchmarks
	scripts/wine-prefix start $(CURDIR)/build-windows/wine-prefix
	WINEPREFIX=$(CURDIR)/build-windows/wine-prefix scripts/wine-run build-windows/bench/tokenizer_rate_bench.exe
	WINEPREFIX=$(CURDIR)/build-windows/wine-prefix scripts/wine-run build-windows/bench/fetcher_bench_win32.exe
	scripts/wine-prefix stop $(CURDIR)/build-windows/wine-prefix

FUZZ_SECONDS ?= 60
configure-fuzz: deps
	cmake -S . -B build-fuzz $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DSORVIK_FUZZ=ON -DSORVIK_TESTS=OFF -DSORVIK_BENCH=OFF

# Only compiles the fuzz targets (what CI does, so that they cannot rot); make fuzz also runs them.
fuzz-build: configure-fuzz
	cmake --build build-fuzz -j $(JOBS) --target fuzzers

fuzz: fuzz-build
	./scripts/run-fuzz build-fuzz $(FUZZ_SECONDS)

sanitize: deps
	cmake -S . -B build-sanitize $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DSORVIK_SANITIZE=ON -DSORVIK_BENCH=OFF
	cmake --build build-sanitize -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir build-sanitize --output-on-failure -j $(TEST_JOBS) --timeout 900

clean:
	rm -rf build build-windows build-bench build-fuzz build-sanitize
