# A thin layer over CMake: `make run` and `make test` set everything up on a fresh Debian machine.
BUILD_DIR ?= build
CMAKE_FLAGS ?= -DGLIMRA_WERROR=ON
JOBS ?= 2
# The whole test suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
SANITIZE_DIR ?= build-sanitize
# libFuzzer needs clang; Debian 12's clang 14 cannot compile std::expected, so clang 19.
FUZZ_DIR ?= build-fuzz
FUZZ_CXX ?= clang++-19
FUZZ_SECONDS ?= 60

.PHONY: all deps configure build run test test-sanitize fuzz bench clean

all: build

deps:
	@./scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Arguments go through ARGS, for example: make run ARGS="status --json"
run: build
	./$(BUILD_DIR)/glimra $(ARGS)

# The Debian package, $(BUILD_DIR)/glimra_VERSION_ARCH.deb; install it with
# apt install ./$(BUILD_DIR)/glimra_*.deb. The README's screenshots are remade with
# `make screenshots` (it needs aha and chromium, which install-deps leaves out).
.PHONY: package screenshots
package: build
	cd $(BUILD_DIR) && cpack

screenshots: build
	./scripts/screenshots $(BUILD_DIR)/glimra

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

test-sanitize: deps
	@cmake -S . -B $(SANITIZE_DIR) -G Ninja $(CMAKE_FLAGS) -DGLIMRA_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

# Builds every fuzz target and runs each for FUZZ_SECONDS, starting from its committed corpus.
fuzz: deps
	@./scripts/install-deps --fuzz
	@cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) -DGLIMRA_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target glimra-fuzzers
	@./scripts/run-fuzzers $(FUZZ_DIR) $(FUZZ_SECONDS)

# Release build of the program and the micro-benchmarks in a folder of its own, then the
# whole-process comparison with `date` and the idle interactive view. Takes about two minutes;
# run it on a quiet machine.
BENCH_DIR ?= build-bench

bench: deps
	@./bench/install-tools
	@cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DGLIMRA_BENCH=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BENCH_DIR) -j $(JOBS) --target glimra glimra-bench glimra-calendar-reader
	./$(BENCH_DIR)/bench/glimra-bench
	./bench/status-vs-date.sh ./$(BENCH_DIR)/glimra
	./bench/idle-view.sh ./$(BENCH_DIR)/glimra
	./bench/calendar-reader.sh ./$(BENCH_DIR)/glimra-calendar-reader
	./bench/status-with-calendars.sh ./$(BENCH_DIR)/glimra

# The Windows program, cross-built with MinGW-w64: $(WINDOWS_DIR)/glimra.exe. Its tests run under
# Wine (make test-windows); utf8proc and GoogleTest are built from Debian's sources. When the Linux
# program has been built (make test runs first in CI), the Windows status reports are held to its
# bytes.
WINDOWS_DIR ?= build-windows
WINDOWS_CMAKE_FLAGS ?= -DGLIMRA_WERROR=ON

.PHONY: windows-configure windows test-windows windows-package screenshots-windows
windows-configure:
	@./scripts/install-deps --windows
	@source=$$(./scripts/fetch-utf8proc-source $(WINDOWS_DIR)) && \
	  linux_program=$$( [ -x $(BUILD_DIR)/glimra ] && realpath $(BUILD_DIR)/glimra || true ) && \
	  cmake -S . -B $(WINDOWS_DIR) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	    -DGLIMRA_UTF8PROC_SOURCE="$$source" -DGLIMRA_LINUX_PROGRAM="$$linux_program" \
	    $(WINDOWS_CMAKE_FLAGS) >/dev/null

windows: windows-configure
	@cmake --build $(WINDOWS_DIR) -j $(JOBS) --target glimra

test-windows: windows-configure
	@cmake --build $(WINDOWS_DIR) -j $(JOBS)
	ctest --test-dir $(WINDOWS_DIR) --output-on-failure -j 1

# docs/screenshots/windows-view.png: glimra.exe's view under Wine, as its screen recording shows it.
screenshots-windows: windows-configure
	@cmake --build $(WINDOWS_DIR) -j $(JOBS) --target glimra glimra-launch glimra-test-child
	./scripts/screenshots --windows $(WINDOWS_DIR)

# $(WINDOWS_DIR)/glimra-VERSION-windows-x86_64.zip: the program, README.md and LICENSE.
windows-package: windows
	@./scripts/windows-package $(WINDOWS_DIR)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR) $(BENCH_DIR) $(WINDOWS_DIR)
