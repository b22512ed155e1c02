# Front door of the build: `make demo` and `make test` do all set-up on a fresh machine.
# Results land in $(BUILD): native/ (tools, unit tests), win32/ (SETUP.EXE, the product's
# 32-bit build), wintest-i686/ or wintest-x86_64/ (the Windows tests, with the same sources
# built as 64-bit on machines that cannot run 32-bit code), demo/ (the demo's disks,
# screenshots and report). Which of the two test builds, and which Wine loader, is decided
# once, after the dependencies are installed, by scripts/test-arch.sh into
# $(BUILD)/test-arch.env; every recipe below reads it from there.

BUILD ?= build
JOBS ?= 2
ROOT := $(abspath .)
B := $(abspath $(BUILD))
ARCH_FILE := $(B)/test-arch.env
CMAKE_GEN := -G Ninja

.PHONY: all deps arch native win32 wintest test test-fuzz test-native test-wine demo fuzz bench format clean

all: native win32

deps:
	@bash scripts/install-deps.sh

arch: deps
	@bash scripts/test-arch.sh $(B)

native: deps
	@cmake -S . -B $(B)/native $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release \
	  -DPV_PRODUCT_EXE=$(B)/win32/SETUP.exe >/dev/null
	@cmake --build $(B)/native -j $(JOBS)

win32: deps
	@cmake -S . -B $(B)/win32 $(CMAKE_GEN) -DCMAKE_TOOLCHAIN_FILE=$(ROOT)/cmake/mingw-i686.cmake \
	  -DPV_NATIVE_BUILD=$(B)/native >/dev/null
	@cmake --build $(B)/win32 -j $(JOBS)

# Where the i686 build is under test, its SETUP.EXE programs are the product's own (win32/).
wintest: native win32 arch
	@. $(ARCH_FILE) && dir=$(B)/wintest-$$PV_TEST_ARCH && \
	  if [ $$PV_TEST_ARCH = i686 ]; then product=$(B)/win32; else product=; fi && \
	  cmake -S . -B $$dir $(CMAKE_GEN) \
	    -DCMAKE_TOOLCHAIN_FILE=$(ROOT)/cmake/mingw-$$PV_TEST_ARCH.cmake -DPV_THREAD_MODEL=posix \
	    -DPV_NATIVE_BUILD=$(B)/native -DPV_PRODUCT_BUILD=$$product >/dev/null && \
	  cmake --build $$dir -j $(JOBS)

test-native: native win32
	ctest --test-dir $(B)/native --output-on-failure -j $(JOBS)

# After ctest, how each run with a failing file operation ended, and the installation's time
# that its timing row measured (never a pass or fail).
test-wine: wintest
	@. $(ARCH_FILE) && echo "Windows tests: the $$PV_TEST_ARCH build ($(B)/wintest-$$PV_TEST_ARCH)" \
	  "under $$PV_TEST_LOADER" && dir=$(B)/wintest-$$PV_TEST_ARCH && status=0 && \
	  rm -f $$dir/Testing/Temporary/LastTest.log && \
	  { bash scripts/winebench.sh $(B) ctest --test-dir $$dir --output-on-failure || status=$$?; } && \
	  bash scripts/file-faults.sh $$dir/Testing/Temporary/LastTest.log && \
	  bash scripts/install-time.sh $$dir/Testing/Temporary/LastTest.log && exit $$status

# A short fuzz run first; the Windows tests last, so that CI reads ctest's closing lines (only
# the installation's time follows them).
test-fuzz: deps
	FUZZ_BUILD=$(B)/fuzz bash scripts/fuzz.sh 10

test: test-fuzz test-native test-wine

demo: wintest
	bash scripts/demo.sh $(B)

fuzz: deps
	FUZZ_BUILD=$(B)/fuzz bash scripts/fuzz.sh $(or $(FUZZ_SECONDS),60)

bench: native arch
	bash scripts/bench.sh $(B)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(B)
