# make demo   installs what is missing, builds, and starts a station on the demo site
# make test   installs what is missing, builds, and runs every test (plain, sanitized, fuzzed)
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps build build-asan build-fuzz check test test-plain test-asan test-fuzz package \
        test-package demo demo-reset bench clean

all: build

deps:
	@scripts/install-deps.sh

# The test builds treat warnings as errors and hold the test hooks; a plain `cmake` build
# has neither.
TEST_FLAGS = -DVELP_WERROR=ON -DVELP_TEST_HOOKS=ON

build: deps
	@cmake -S . -B build -G Ninja $(TEST_FLAGS) $(CMAKE_FLAGS) >/dev/null
	@cmake --build build -j $(JOBS)

build-asan: deps
	@cmake -S . -B build-asan -G Ninja -DVELP_SANITIZE=ON $(TEST_FLAGS) -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-asan -j $(JOBS)

test-plain: build
	ctest --test-dir build --output-on-failure -j $(JOBS)

test-asan: build-asan
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir build-asan --output-on-failure -j $(JOBS)

# The libFuzzer targets (tests/fuzz), built with clang and both sanitizers; each runs for
# FUZZ_SECONDS from its seed corpus (`make test-fuzz FUZZ_SECONDS=600` for a long run).
FUZZ_SECONDS ?= 6
build-fuzz: deps
	@cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DVELP_FUZZ=ON \
	  -DBUILD_TESTING=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target velp_fuzzers

test-fuzz: build-fuzz
	scripts/run-fuzzers.sh build-fuzz/fuzz $(FUZZ_SECONDS)

# The Debian package, built in a Release tree of its own without the tests and the test hooks,
# with Debian's hardening flags: build-package/velp_VERSION_ARCH.deb.
PACKAGE_DIR = build-package
export DEB_BUILD_MAINT_OPTIONS = hardening=+all
package: deps
	@cmake -S . -B $(PACKAGE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DVELP_TEST_HOOKS=OFF \
	  "-DCMAKE_CXX_FLAGS=$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	  "-DCMAKE_EXE_LINKER_FLAGS=$$(dpkg-buildflags --get LDFLAGS)" $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(PACKAGE_DIR) -j $(JOBS) --target package

# The package as a site gets it: lintian, the example units, and a site made and a station
# started from the package extracted into a temporary root (the plain build runs the test).
test-package: package build
	scripts/check-package.sh $(PACKAGE_DIR) build/bin/velp_tests

# Layout and layering are checked before anything is built.
check: deps
	@scripts/check-format.sh
	@scripts/check-layers.sh

test: check test-plain test-asan test-package test-fuzz

demo: build
	@scripts/demo.sh

demo-reset:
	rm -rf demo-site

bench: build
	@[ -x build/bin/velp_bench ] && build/bin/velp_bench || echo "no benchmarks built"

clean:
	rm -rf build build-asan build-fuzz $(PACKAGE_DIR)
