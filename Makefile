# A thin layer over CMake: `make run` and `make test` set everything up on a fresh Debian machine.
BUILD_DIR ?= build
CMAKE_FLAGS ?= -DGLIMRA_WERROR=ON
JOBS ?= 2

.PHONY: all deps configure build run test bench clean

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

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# Release build of the program and the micro-benchmarks in a folder of its own, then the
# whole-process comparison with `date` and the idle interactive view. Takes about two minutes;
# run it on a quiet machine.
BENCH_DIR ?= build-bench

bench: deps
	@./bench/install-tools
	@cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DGLIMRA_BENCH=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BENCH_DIR) -j $(JOBS) --target glimra glimra-bench
	./$(BENCH_DIR)/bench/glimra-bench
	./bench/status-vs-date.sh ./$(BENCH_DIR)/glimra
	./bench/idle-view.sh ./$(BENCH_DIR)/glimra

clean:
	rm -rf $(BUILD_DIR) $(BENCH_DIR)
