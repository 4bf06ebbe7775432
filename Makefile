# make        builds (Release with debug info)
# make run    builds the runtime alone if needed and runs SCRIPT (default examples/hello.mrk)
# make test   builds everything (the tests too) if needed and runs every test
# make install / make uninstall   puts the runtime under PREFIX (default
#             /usr/local) / removes exactly what the last install put there
BUILD ?= build
PREFIX ?= /usr/local
SCRIPT ?= examples/hello.mrk
JOBS ?= $(shell nproc)

.PHONY: all deps build runtime run test bench sanitize fuzz clean install uninstall

all: build

deps:
	./scripts/install-deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Only the runtime: the test programs are built by `make test`.
runtime: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target moruka

run: deps runtime
	$(BUILD)/moruka $(SCRIPT)

test: deps build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: deps build
	./scripts/install-deps.sh --bench
	./bench/run.sh

# The unit and script tests again under AddressSanitizer and UBSan.
sanitize: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORUKA_SANITIZE=ON
	cmake --build build-asan -j $(JOBS) --target moruka moruka_standalone core_tests image_tests picture_tests gui_runner gui_object_tests net_tests db_tests
	# AddressSanitizer runs scripts several times slower: a longer limit per script.
	# GUI scripts and runner cases run too (objects freed in their own handlers);
	# the dialog and host unit tests are left to the plain build.
	cd build-asan && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 MORUKA_TEST_TIMEOUT=300 \
		ctest --output-on-failure -j $(JOBS) -E '^gui_(tests|run_tests|xvfb_form)$$'


# Each fuzz target for FUZZ_SECONDS (default 60); needs clang (scripts/install-deps.sh --fuzz).
fuzz:
	./scripts/install-deps.sh --fuzz
	./scripts/fuzz.sh

# The prefix is part of the build (a stand-alone executable looks for image
# plug-ins where the runtime is installed), so it is configured first.
install: $(BUILD)/CMakeCache.txt
	cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD) -j $(JOBS) --target moruka moruka_standalone
	cmake --install $(BUILD)

uninstall:
	./scripts/uninstall.sh $(BUILD)/install_manifest.txt

clean:
	rm -rf $(BUILD) build-asan build-fuzz
