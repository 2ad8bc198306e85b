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

.PHONY: help deps deps-base deps-fuzz play build bench test test-native test-asan test-web test-fuzz fuzz clean

help:
	@echo "make play    build the release game and open its window (no display: the bot plays LEVELS=3 headless; SCRIPT=file plays a script headless)"
	@echo "make test    native and render tests, the same under ASan/UBSan, the engine under Node, the web build in Chromium"
	@echo "make bench   build release and run every build/release/bench/bench_* binary"
	@echo "make fuzz    build the libFuzzer targets (clang) and run each for FUZZ_SECONDS (default 300)"
	@echo "make build   build the release game (build/release); the default goal"
	@echo "make package build the Debian package (build/release/egg-boutique_*.deb)"
	@echo "make bench-web  the web page against two web 3D engines' minimal scenes (table in docs/PERFORMANCE.md)"
	@echo "make clean   remove build/"

deps-base:
	$(call heading,Checking build dependencies (base))
	@bash scripts/install-deps base

deps:
	$(call heading,Checking build and test dependencies (base, web, desktop, browser))
	@bash scripts/install-deps base web desktop browser fuzz

build: deps-base
	$(call heading,Building release (build/release))
	$(call configure_and_build,release)

# The window's packages; without them (or without root) the game still builds and plays headless.
.PHONY: deps-desktop
deps-desktop:
	$(call heading,Checking the desktop window's dependencies (desktop))
	@bash scripts/install-deps desktop || echo "warning: desktop packages missing: the game builds without its window and plays headless" >&2

play: deps-desktop build
	@if [[ ! -x $(APP) ]]; then echo "error: $(APP) was not built" >&2; exit 1; fi
	@if [[ -n "$(SCRIPT)" ]]; then \
	  printf '\n==> %s\n' "Playing $(SCRIPT) headless (fresh preferences)"; \
	  echo "+ $(APP) --headless --fresh --script $(SCRIPT)"; \
	  $(APP) --headless --fresh --script $(SCRIPT); \
	else \
	  printf '\n==> %s\n' "Playing in the window from your stored progress (Escape closes it, F11: full screen)"; \
	  echo "+ $(APP) --fallback-levels $(LEVELS)"; \
	  $(APP) --fallback-levels $(LEVELS); \
	fi

bench: build
	$(call heading,Running benchmarks from $(BENCH_DIR))
	@found=0; \
	for b in $$(find $(BENCH_DIR) -maxdepth 2 -type f -name 'bench_*' -perm -u+x 2>/dev/null | sort); do \
	  found=1; printf '\n--- %s\n' "$$b"; "$$b" $(BENCH_ARGS); \
	done; \
	if [[ $$found == 0 ]]; then echo "error: no bench_* binaries in $(BENCH_DIR): was the release build made? (make build)" >&2; exit 1; fi
	@if [[ -x $(BENCH_DIR)/render_frame ]]; then printf '\n--- %s\n' bench/render_frame.sh; bash bench/render_frame.sh build/release; fi

test: deps test-native test-package test-asan test-fuzz test-web test-browser

test-native:
	$(call heading,Native build: release with warnings as errors (build/release))
	$(call configure_and_build,release)
	$(call heading,Native tests)
	$(call run,$(CTEST) --preset release -j $(JOBS))
	@if [[ -d build/release/tests/render/out ]]; then \
	  echo "Rendered frames to look at: build/release/tests/render/out/ (a level's moments in moments/)"; fi
	@if [[ -f build/release/tests/render/out/framing/contact_sheet.png ]]; then \
	  echo "Every step at five screen shapes, on one sheet: build/release/tests/render/out/framing/contact_sheet.png"; fi

# The Debian package of the release build (build/release/egg-boutique_*.deb), and the check
# that it unpacks into a clean root and plays from there.
.PHONY: package test-package
package: build
	$(call heading,Packaging (build/release/egg-boutique_*.deb))
	$(call run,cpack -G DEB --config build/release/CPackConfig.cmake -B build/release)

test-package: package
	$(call heading,Package test: unpacked into a scratch root and played from there)
	$(call run,bash tests/package/install_test.sh $$(ls -t build/release/egg-boutique_*.deb | head -1))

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

# The fuzz targets of tests/fuzz (the preference file, the level catalogue), built with clang,
# libFuzzer, ASan and UBSan in build/fuzz. make test runs each for FUZZ_TEST_SECONDS; make fuzz
# for FUZZ_SECONDS. New corpus entries stay in build/fuzz/corpus/, findings in build/fuzz/findings/.
FUZZ_SECONDS ?= 300
FUZZ_TEST_SECONDS ?= 30

deps-fuzz:
	$(call heading,Checking the fuzz build's dependencies (fuzz))
	@bash scripts/install-deps fuzz

define fuzz_build_and_run
	$(call run,$(CMAKE) --preset fuzz --log-level=NOTICE)
	$(call run,$(CMAKE) --build --preset fuzz -j $(JOBS))
	$(call run,bash tests/fuzz/run.sh build/fuzz $(1))
endef

test-fuzz: deps-fuzz
	$(call heading,Fuzzing: the preference file and the catalogue, $(FUZZ_TEST_SECONDS) s each (build/fuzz))
	$(call fuzz_build_and_run,$(FUZZ_TEST_SECONDS))

fuzz: deps-fuzz
	$(call heading,Fuzzing: the preference file and the catalogue, $(FUZZ_SECONDS) s each (build/fuzz))
	$(call fuzz_build_and_run,$(FUZZ_SECONDS))

clean:
	$(call heading,Removing build/)
	rm -rf build

# --- The web build: the game in a phone's browser (build/web/site) --------------------------
# make web: the page, script and module; make serve: on http://localhost:8080; make
# test-browser: played by touch in headless Chromium, screenshots in build/web/screenshots.
WEB_BUILD_DIR ?= build/web
WEB_SITE := $(WEB_BUILD_DIR)/site
WEB_PORT ?= 8080
WEB_BENCH_RUNS ?= 5
.PHONY: web serve test-browser bench-web deps-web deps-browser

deps-web:
	$(call heading,Checking the web build's dependencies (web))
	@bash scripts/install-deps web

deps-browser:
	$(call heading,Checking the browser test's dependencies (browser))
	@bash scripts/install-deps browser

web: deps-web
	$(call heading,Building the web page (build/web/site))
	$(call run,$(CMAKE) --preset web -B $(WEB_BUILD_DIR) --log-level=NOTICE)
	$(call run,$(CMAKE) --build $(WEB_BUILD_DIR) -j $(JOBS) --target egg-web-site)
	@ls -l $(WEB_SITE)

serve: web
	$(call heading,Serving $(WEB_SITE))
	@echo "Open http://localhost:$(WEB_PORT)/ (on a phone on this network: http://<this machine>:$(WEB_PORT)/); Ctrl+C stops"
	@node app/web/serve.mjs $(WEB_SITE) --port $(WEB_PORT) --host 0.0.0.0

test-browser: web deps-browser
	$(call heading,Browser test: the web build in headless Chromium with a phone's touch)
	$(call run,npm ci --prefix tests/web --no-audit --no-fund)
	$(call run,env EGG_WEB_SITE=$(WEB_SITE) EGG_WEB_SCREENSHOTS=$(WEB_BUILD_DIR)/screenshots EGG_NATIVE_APP=$(APP) node --test --test-concurrency=1 tests/web/play.test.mjs tests/web/record.test.mjs tests/web/newcomer.test.mjs)

# The page against two web 3D engines' minimal scenes (npm packages in bench/web_peers, built
# with esbuild), interleaved, on three emulated networks; the table goes to docs/PERFORMANCE.md.
bench-web: web deps-browser
	$(call heading,Web bench: the page against the three.js and PlayCanvas minimal scenes)
	$(call run,npm ci --prefix tests/web --no-audit --no-fund)
	$(call run,npm ci --prefix bench/web_peers --no-audit --no-fund)
	$(call run,node bench/web_peers/build.mjs)
	$(call run,node bench/web_compare.mjs $(WEB_BENCH_RUNS))
