# A thin layer over CMake: `make run` and `make test` set everything up on a fresh Debian machine.
BUILD_DIR ?= build
CMAKE_FLAGS ?= -DGLIMRA_WERROR=ON
JOBS ?= 2

.PHONY: all deps configure build run test clean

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

clean:
	rm -rf $(BUILD_DIR)
