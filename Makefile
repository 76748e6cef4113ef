# Two commands do all set-up on a fresh Debian machine: `make run` and `make test`.
JOBS ?= $(shell nproc)
BUILD_DIR ?= build/dev
PRESET ?= dev
DEV_PORT ?= 18480
# Empty: the app's own data directory ($XDG_DATA_HOME/quillmoor), which `make clean` leaves alone.
DATA_DIR ?=
# Extra flags for the app: make run ARGS="--wall-seconds 30 --screenshot shot.png"
ARGS ?=

.PHONY: setup configure build build-app run test bench clean

# What `make run` needs: the app, the development service and the sample
# generator (run-app regenerates the content when the generator is newer).
APP_TARGETS = quillmoor qm_devservice qm_samplegen

setup:
	bash scripts/setup

configure: setup
	cmake --preset $(PRESET) >/dev/null

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

build-app: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target $(APP_TARGETS)

# Starts the local service on loopback, then the app against it; the tests and
# benchmarks are left to `make test`.
run: build-app
	bash scripts/run-app $(BUILD_DIR) $(DEV_PORT) "$(DATA_DIR)" $(ARGS)

test: build
	ctest --test-dir $(BUILD_DIR) -j $(JOBS) --output-on-failure --timeout 600

bench: setup
	cmake --preset release >/dev/null
	cmake --build build/release -j $(JOBS)
	bash bench/run_all.sh build/release

# The build only: the app's data and the service's accounts live outside build/.
clean:
	rm -rf build
