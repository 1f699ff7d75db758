# The front door. `make play` builds and opens the game; `make test` builds and runs every test.
JOBS    ?= $(shell nproc)
CMAKE   ?= cmake
GEN     := -G Ninja
ARGS    ?=

.PHONY: play test deps deps-play deps-web web build-web test-web serve-web build build-play build-asan build-tsan test-normal test-asan test-tsan bench fuzz resources screenshots install deb package-check clean format

deps:
	@scripts/install-deps test

deps-play:
	@scripts/install-deps play

deps-web:
	@scripts/install-deps web

build: deps
	$(CMAKE) -S . -B build $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOVRAT_TESTS=ON -DKOVRAT_BENCH=ON
	$(CMAKE) --build build -j $(JOBS)

# Only the program: a first build configures without the tests and benchmarks (whose packages the
# play profile does not bring); a tree that `make test` configured keeps its settings.
build-play: deps-play
	@if [ -f build/CMakeCache.txt ]; then $(CMAKE) -S . -B build; else \
	  $(CMAKE) -S . -B build $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOVRAT_TESTS=OFF \
	    -DKOVRAT_BENCH=OFF; fi
	$(CMAKE) --build build -j $(JOBS) --target kovrat

play:
	@scripts/check-display
	@$(MAKE) --no-print-directory build-play
	./build/kovrat $(ARGS)

test-normal: build
	cd build && ctest -j $(JOBS) --output-on-failure --timeout 300

build-asan: deps
	$(CMAKE) -S . -B build-asan $(GEN) -DCMAKE_BUILD_TYPE=Debug -DKOVRAT_SANITIZE=ON -DKOVRAT_BENCH=OFF
	$(CMAKE) --build build-asan -j $(JOBS)

test-asan: build-asan
	cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest -j $(JOBS) --output-on-failure --timeout 600

# ThreadSanitizer over the platform bridge, whose callbacks arrive on the host's threads, over
# the settings store and the files' writer thread that does the disk work, over the pictures
# decoded ahead on worker threads, and over the solver's worker thread.
build-tsan: deps
	$(CMAKE) -S . -B build-tsan $(GEN) -DCMAKE_BUILD_TYPE=Debug -DKOVRAT_TSAN=ON -DKOVRAT_BENCH=OFF
	$(CMAKE) --build build-tsan -j $(JOBS) --target test_platform test_platform_jni test_runtime \
	  test_backend test_solver

test-tsan: build-tsan
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  ctest -j $(JOBS) -R '^(platform\.|SettingsStoreTest\.|AsyncFileWriter\.|TextureTest\.|SolverWorker\.)' \
	  --output-on-failure --timeout 600

# The Debian package, built from a clean copy of the tree into build-deb/, and checked: lintian,
# the desktop entry, the AppStream metadata, the manual page, and the unpacked game started.
deb: deps
	scripts/build-deb build-deb

package-check: deps
	JOBS=$(JOBS) scripts/package-check build-deb

# The browser build: SDL2 and SDL2_image for the web come from a cache outside the tree (built
# once from Debian's sources by scripts/build-web-sdl), the game from emscripten, into
# build-web/site/. NODE_PATH is where Debian's emscripten finds its JavaScript parser.
WEB_ENV := NODE_PATH=/usr/share/nodejs
build-web:
	@sdl=$$(JOBS=$(JOBS) scripts/build-web-sdl) && \
	  $(WEB_ENV) emcmake $(CMAKE) -S . -B build-web $(GEN) -DCMAKE_BUILD_TYPE=Release \
	    -DKOVRAT_THREADS=OFF -DKOVRAT_BENCH=OFF -DKOVRAT_WEB_SDL="$$sdl" >/dev/null
	$(WEB_ENV) $(CMAKE) --build build-web -j $(JOBS) --target kovrat_site

web: deps-web
	@$(MAKE) --no-print-directory build-web
	@echo "The site is in build-web/site/; 'make serve-web' serves it on http://127.0.0.1:8080/"

# A plain static server on this machine only; PORT=... for another port.
PORT ?= 8080
serve-web: web
	/usr/bin/python3 -m http.server $(PORT) --bind 127.0.0.1 --directory build-web/site

# The web build's unit tests under node, then the page played in headless Chromium.
test-web: deps
	@$(MAKE) --no-print-directory build-web
	$(WEB_ENV) $(CMAKE) --build build-web -j $(JOBS) --target kovrat_web_tests
	cd build-web && ctest -j $(JOBS) --output-on-failure --timeout 600

test: test-normal test-asan test-tsan test-web package-check

bench: deps
	$(CMAKE) -S . -B build-release $(GEN) -DCMAKE_BUILD_TYPE=Release -DKOVRAT_TESTS=OFF -DKOVRAT_WERROR=OFF
	$(CMAKE) --build build-release -j $(JOBS)
	@set -e; for b in build-release/bench/bench_*; do \
	  [ -x "$$b" ] || continue; echo "== $$b"; "$$b" --benchmark_min_time=0.2 \
	    --benchmark_enable_random_interleaving=true; done
	@echo "== bench/window_bench.py (start-up, memory, idle cost and frames in an Xvfb window)"
	/usr/bin/python3 bench/window_bench.py --program build-release/kovrat \
	  --bare build-release/bench/bare_window --resources resources \
	  --frames build-release/bench/bench_frames --session build-release/bench/session_window \
	  --counter build-release/bench/libpresent_counter.so
	@$(MAKE) --no-print-directory build-web
	@echo "== bench/web_bench.py (the browser build against the desktop program)"
	/usr/bin/python3 bench/web_bench.py --site build-web/site --program build-release/kovrat \
	  --resources resources --frames build-release/bench/bench_frames \
	  --counter build-release/bench/libpresent_counter.so

fuzz: deps
	CC=clang CXX=clang++ $(CMAKE) -S . -B build-fuzz $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKOVRAT_FUZZ=ON -DKOVRAT_SANITIZE=ON -DKOVRAT_TESTS=OFF -DKOVRAT_BENCH=OFF
	$(CMAKE) --build build-fuzz -j $(JOBS)
	@set -e; for f in build-fuzz/fuzz/fuzz_*; do \
	  [ -x "$$f" ] || continue; name=$$(basename $$f); mkdir -p build-fuzz/corpus/$$name; \
	  echo "== $$name (60 s)"; "$$f" -max_total_time=60 -timeout=10 -rss_limit_mb=2048 \
	    build-fuzz/corpus/$$name fuzz/corpus/$$name; done

resources:
	/usr/bin/python3 tools/make_resources.py resources

# The README's pictures: a session played on the headless back end at both sizes, halved.
screenshots: build
	$(CMAKE) --build build --target kovrat_screenshots
	rm -rf build/screenshots
	./build/kovrat_screenshots build/screenshots 720x1280 720x960 1280x720 1920x1080
	/usr/bin/python3 tools/shrink_screenshots.py build/screenshots docs/screenshots

install: build
	$(CMAKE) --install build

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-asan build-tsan build-release build-fuzz build-deb build-web
