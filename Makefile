# Thin wrapper over CMake. `make run` builds the release engine and starts it;
# `make test` builds every configuration the tests need and runs them all.
JOBS ?= $(shell nproc)
# Tests run at half the processors: several check that searches stop within a bound, and engines
# with a thread per processor running side by side would measure the machine, not the engine.
TEST_JOBS ?= $(shell n=$$(( $$(nproc) / 2 )); [ $$n -ge 2 ] && echo $$n || echo 2)
CMAKE ?= cmake
CTEST ?= ctest

RELEASE_DIR := build/release
DEBUG_DIR   := build/debug
TSAN_DIR    := build/tsan

.PHONY: all release debug tsan run test test-release test-debug test-tsan bench clean deps

# With EXE=NAME the default goal is the engine alone, at ./NAME (below).
all: $(if $(EXE),exe,release)

deps:
	@./tools/install-deps.sh

$(RELEASE_DIR)/CMakeCache.txt:
	$(CMAKE) -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release

# -O1 keeps the sanitized self test and perft runs within a few minutes.
$(DEBUG_DIR)/CMakeCache.txt:
	$(CMAKE) -S . -B $(DEBUG_DIR) -DCMAKE_BUILD_TYPE=Debug -DVARNIK_SANITIZE=ON -DVARNIK_BENCH=OFF \
	  "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1"

$(TSAN_DIR)/CMakeCache.txt:
	$(CMAKE) -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNIK_TSAN=ON -DVARNIK_BENCH=OFF

# The release engine is laid out by an execution profile: an instrumented build runs `bench`
# once, and the release build reads what it recorded (PGO=0 builds without it).
PGO ?= 1
PGO_GEN_DIR := build/pgo-gen
PGO_DATA := $(CURDIR)/build/pgo-data
ifeq ($(PGO),1)
RELEASE_PROFILE := -DVARNIK_PROFILE_USE=$(PGO_DATA)
else
RELEASE_PROFILE := -DVARNIK_PROFILE_USE=
endif

$(PGO_GEN_DIR)/CMakeCache.txt:
	$(CMAKE) -S . -B $(PGO_GEN_DIR) -DCMAKE_BUILD_TYPE=Release -DVARNIK_TESTS=OFF -DVARNIK_BENCH=OFF \
	  -DVARNIK_PROFILE_GENERATE=$(PGO_DATA)

# The record is made again whenever the instrumented engine changed.
.PHONY: profile
profile: deps
ifeq ($(PGO),1)
	@$(MAKE) --no-print-directory $(PGO_GEN_DIR)/CMakeCache.txt
	$(CMAKE) --build $(PGO_GEN_DIR) -j $(JOBS) --target varnik
	@if [ ! -f $(PGO_DATA)/recorded ] || [ $(PGO_GEN_DIR)/varnik -nt $(PGO_DATA)/recorded ]; then \
	  rm -rf $(PGO_DATA) && mkdir -p $(PGO_DATA) && \
	  printf 'bench\nquit\n' | ./$(PGO_GEN_DIR)/varnik --nobook > /dev/null 2>&1 && \
	  touch $(PGO_DATA)/recorded; fi
endif

# OpenBench builds with `make -j EXE=NAME [CXX=...]` at the root: the release engine, laid out by
# an execution profile as above, copied to ./NAME. It installs nothing and builds only the engine;
# every compiler has build folders of its own, so that a g++ and a clang build never mix.
ifneq ($(EXE),)
EXE_BUILD := build/exe-$(shell printf '%s' '$(CXX)' | tr -c 'A-Za-z0-9+._-' _)
EXE_GEN := $(EXE_BUILD)/pgo-gen
EXE_USE := $(EXE_BUILD)/release
EXE_DATA := $(CURDIR)/$(EXE_BUILD)/pgo-data
EXE_CLANG := $(shell $(CXX) --version 2>/dev/null | grep -qi clang && echo 1)
# clang's raw records are merged by the llvm-profdata of its own release: the one beside the
# compiler's real path, else the one named by its major version.
ifeq ($(EXE_CLANG)$(origin LLVM_PROFDATA),1undefined)
LLVM_PROFDATA := $(shell real=$$(readlink -f "$$(command -v $(CXX))"); major=$$($(CXX) -dumpversion | cut -d. -f1); \
  for p in "$$(dirname "$$real")/llvm-profdata" llvm-profdata-$$major llvm-profdata; do command -v "$$p" && break; done)
endif
EXE_CONFIGURE := -DCMAKE_CXX_COMPILER=$(CXX) -DCMAKE_BUILD_TYPE=Release -DVARNIK_TESTS=OFF -DVARNIK_BENCH=OFF
endif

.PHONY: exe
exe:
	@[ -n "$(EXE)" ] || { echo "name the engine to build: make EXE=NAME" >&2; exit 1; }
	@command -v $(CMAKE) > /dev/null || { echo "$(CMAKE) not found: install cmake" >&2; exit 1; }
	@command -v $(CXX) > /dev/null || { echo "$(CXX) not found: install the compiler or name another with CXX=" >&2; exit 1; }
ifeq ($(EXE_CLANG),1)
	@[ -n "$(LLVM_PROFDATA)" ] || { echo "llvm-profdata not found beside $(CXX): install llvm or name it with LLVM_PROFDATA=" >&2; exit 1; }
endif
	@$(CMAKE) -S . -B $(EXE_GEN) $(EXE_CONFIGURE) -DVARNIK_PROFILE_GENERATE=$(EXE_DATA) > /dev/null
	$(CMAKE) --build $(EXE_GEN) -j $(JOBS) --target varnik
	@if [ ! -f $(EXE_DATA)/recorded ] || [ $(EXE_GEN)/varnik -nt $(EXE_DATA)/recorded ]; then \
	  rm -rf $(EXE_DATA) $(EXE_USE) && mkdir -p $(EXE_DATA) && \
	  { ./$(EXE_GEN)/varnik --nobook bench < /dev/null > /dev/null 2>&1 || \
	    { echo "the instrumented engine's bench failed" >&2; exit 1; }; } && \
	  $(if $(EXE_CLANG),$(LLVM_PROFDATA) merge -o $(EXE_DATA)/default.profdata $(EXE_DATA)/*.profraw &&) \
	  touch $(EXE_DATA)/recorded; fi
	@$(CMAKE) -S . -B $(EXE_USE) $(EXE_CONFIGURE) -DVARNIK_PROFILE_USE=$(EXE_DATA) > /dev/null
	$(CMAKE) --build $(EXE_USE) -j $(JOBS) --target varnik
	cp $(EXE_USE)/varnik $(EXE)

release: deps profile $(RELEASE_DIR)/CMakeCache.txt
	$(CMAKE) -S . -B $(RELEASE_DIR) $(RELEASE_PROFILE) > /dev/null
	$(CMAKE) --build $(RELEASE_DIR) -j $(JOBS)

debug: deps $(DEBUG_DIR)/CMakeCache.txt
	$(CMAKE) --build $(DEBUG_DIR) -j $(JOBS)

# Only the engine and the unit tests of the threaded parts are needed under ThreadSanitizer.
tsan: deps $(TSAN_DIR)/CMakeCache.txt
	$(CMAKE) --build $(TSAN_DIR) -j $(JOBS) --target varnik_tsan_targets

# Builds only the engine, then starts it on the terminal.
run: deps profile $(RELEASE_DIR)/CMakeCache.txt
	$(CMAKE) -S . -B $(RELEASE_DIR) $(RELEASE_PROFILE) > /dev/null
	$(CMAKE) --build $(RELEASE_DIR) -j $(JOBS) --target varnik
	./$(RELEASE_DIR)/varnik

test-release: release
	cd $(RELEASE_DIR) && $(CTEST) --output-on-failure -j $(TEST_JOBS)

# Unit tests and transcripts again under AddressSanitizer and UndefinedBehaviorSanitizer.
test-debug: debug
	cd $(DEBUG_DIR) && $(CTEST) --output-on-failure -j $(TEST_JOBS)

# The threaded front-ends under ThreadSanitizer: the tests labelled tsan.
test-tsan: tsan
	cd $(TSAN_DIR) && $(CTEST) --output-on-failure -j $(TEST_JOBS) -L tsan

# The 32-bit ARM build: cross compiled with Debian's arm-linux-gnueabihf toolchain, run under qemu-arm.
ARM_DIR := build/arm

.PHONY: arm arm-deps test-arm

arm-deps:
	@./tools/install-arm-deps.sh

$(ARM_DIR)/CMakeCache.txt:
	$(CMAKE) -S . -B $(ARM_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DVARNIK_ARM32=ON -DVARNIK_BENCH=OFF

# Builds only the ARM engine: build/arm/varnik.
arm: deps arm-deps $(ARM_DIR)/CMakeCache.txt
	$(CMAKE) --build $(ARM_DIR) -j $(JOBS) --target varnik

# Unit tests and transcripts under emulation; the x86 release engine is the reference for the
# byte-for-byte comparisons. Too slow under emulation, so left out (README): the full self-test
# run and the soak of timed games.
ARM_SKIPPED_TESTS := ^(e2e_test_shell_self_test|soak_short)$$
test-arm: release arm
	$(CMAKE) --build $(ARM_DIR) -j $(JOBS)
	cd $(ARM_DIR) && VARNIK_E2E_REFERENCE=$(CURDIR)/$(RELEASE_DIR)/varnik \
	  $(CTEST) --output-on-failure -j $(TEST_JOBS) -E '$(ARM_SKIPPED_TESTS)'

test: format-check test-release test-debug test-tsan test-arm

# The sources laid out as .clang-format says (Debian's clang-format): `make format` rewrites them,
# `make format-check` (part of `make test`) names any file that differs.
FORMAT_SOURCES = $(shell git ls-files '*.cpp' '*.h' 2>/dev/null || find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
CLANG_FORMAT ?= clang-format

.PHONY: format format-check
format: deps
	$(CLANG_FORMAT) -i $(FORMAT_SOURCES)

format-check: deps
	@$(CLANG_FORMAT) --dry-run -Werror $(FORMAT_SOURCES) || { echo "run 'make format' to lay the sources out" >&2; exit 1; }

bench: release
	@for b in $(RELEASE_DIR)/bench/bench_*; do echo "== $$b"; $$b; done

# Speed against Debian's stockfish, glaurung and toga2, installed first (not part of `make test`);
# PEERS_ARGS passes --rows or --quick to bench/peers.py.
.PHONY: bench-peers
bench-peers: release
	@./tools/install-bench-deps.sh
	python3 bench/peers.py $(RELEASE_DIR)/varnik $(PEERS_ARGS)

clean:
	rm -rf build

# A few fast games against fairymax through Debian's xboard under xvfb-run (not part of `make test`).
.PHONY: match-xboard
match-xboard: release
	python3 tools/match-xboard/match.py $(RELEASE_DIR)/varnik $(MATCH_ARGS)

# The same through xboard, polyglot and Varnik's UCI front-end (not part of `make test`).
.PHONY: match-uci
match-uci: release
	./tools/match-uci/run.sh $(RELEASE_DIR)/varnik

# Every fuzz target for FUZZ_SECONDS each, FUZZ_JOBS at once, in a clang build with libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer (not part of `make test`, which replays the corpora).
FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 180
FUZZ_JOBS ?= 1
.PHONY: fuzz
fuzz: deps
	@./tools/install-fuzz-deps.sh
	$(CMAKE) -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DVARNIK_FUZZ=ON \
	  -DVARNIK_SANITIZE=ON -DVARNIK_BENCH=OFF "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1"
	$(CMAKE) --build $(FUZZ_DIR) -j $(JOBS) --target varnik_fuzz_targets
	./fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_JOBS)

# Whole games through every front-end until SOAK_GAMES are played (not part of `make test`,
# which runs a short one); SOAK_ARGS passes further options to tools/soak/soak.py.
SOAK_GAMES ?= 300
.PHONY: soak
soak: release
	python3 tools/soak/soak.py $(RELEASE_DIR)/varnik --games $(SOAK_GAMES) $(SOAK_ARGS)
