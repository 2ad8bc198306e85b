# The front door: `make play`, `make test`, `make bench`. CMake (through CMakePresets.json)
# does the building; this file only installs what is missing, picks the build folder and
# runs things in order. Build folders: build/release, build/asan, build/web-check.

SHELL := /bin/bash
.SHELLFLAGS := -euo pipefail -c
# Steps run one after another; each build is parallel inside.
.NOTPARALLEL:
.DEFAULT_GOAL := build

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE ?= cmake
CTEST ?= ctest
SCRIPT ?=
LEVELS ?= 3
APP := build/release/app/egg-boutique
BENCH_DIR := build/release/bench
BENCH_ARGS ?=

# CMake's own make must not inherit our make's flags or job server (-j $(JOBS) rules), nor
# its level, which would make it print every folder it enters.
unexport MAKEFLAGS MFLAGS
heading = @printf '\n==> %s\n' "$(1)"
run = @echo "+ $(1)"; env -u MAKELEVEL $(1)

# configure_and_build PRESET: configure the preset's build folder, then build it.
define configure_and_build
	$(call run,$(CMAKE) --preset $(1) --log-level=NOTICE)
	$(call run,$(CMAKE) --build --preset $(1) -j $(JOBS))
endef

.PHONY: help deps deps-base play build bench test test-native test-asan test-web clean

help:
	@echo "make play    build the release game; the bot plays 3 levels headless (SCRIPT=file plays a script)"
	@echo "make test    native tests, the same under ASan/UBSan, the engine tests under Node (WebAssembly)"
	@echo "make bench   build release and run every build/release/bench/bench_* binary"
	@echo "make build   build the release game (build/release); the default goal"
	@echo "make clean   remove build/"

deps-base:
	$(call heading,Checking build dependencies (base))
	@bash scripts/install-deps base

deps:
	$(call heading,Checking build and test dependencies (base, web, desktop, browser))
	@bash scripts/install-deps base web desktop browser

build: deps-base
	$(call heading,Building release (build/release))
	$(call configure_and_build,release)

play: build
	@if [[ ! -x $(APP) ]]; then echo "error: $(APP) was not built" >&2; exit 1; fi
	@if [[ -n "$(SCRIPT)" ]]; then \
	  printf '\n==> %s\n' "Playing $(SCRIPT) headless (fresh preferences)"; \
	  echo "+ $(APP) --headless --fresh --script $(SCRIPT)"; \
	  $(APP) --headless --fresh --script $(SCRIPT); \
	else \
	  printf '\n==> %s\n' "The bot plays $(LEVELS) levels headless from your stored progress"; \
	  echo "+ $(APP) --headless --autoplay $(LEVELS)"; \
	  $(APP) --headless --autoplay $(LEVELS); \
	fi

bench: build
	$(call heading,Running benchmarks from $(BENCH_DIR))
	@found=0; \
	for b in $$(find $(BENCH_DIR) -maxdepth 2 -type f -name 'bench_*' -perm -u+x 2>/dev/null | sort); do \
	  found=1; printf '\n--- %s\n' "$$b"; "$$b" $(BENCH_ARGS); \
	done; \
	if [[ $$found == 0 ]]; then echo "error: no bench_* binaries in $(BENCH_DIR): bench/ defines none yet" >&2; exit 1; fi

test: deps test-native test-asan test-web

test-native:
	$(call heading,Native build: release with warnings as errors (build/release))
	$(call configure_and_build,release)
	$(call heading,Native tests)
	$(call run,$(CTEST) --preset release -j $(JOBS))

test-asan:
	$(call heading,Sanitizer build: AddressSanitizer + UBSan (build/asan))
	$(call configure_and_build,asan)
	$(call heading,Sanitizer tests)
	$(call run,$(CTEST) --preset asan -j $(JOBS))

test-web:
	$(call heading,Web check: engine layer and its tests with Emscripten (build/web-check))
	$(call configure_and_build,web-check)
	$(call heading,Web check: engine tests under Node)
	$(call run,$(CTEST) --preset web-check -j $(JOBS))

clean:
	$(call heading,Removing build/)
	rm -rf build
