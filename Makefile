# Two commands matter: `make play` and `make test`. The rest serve development.
.PHONY: play test bench deps build clean web web-build serve-web deps-web fuzz install package story-docs

JOBS ?= $(shell nproc)

deps:
	@./scripts/install-deps.sh

build-release/build.ninja:
	cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DHOLDOUT_TESTS=OFF -DHOLDOUT_BENCH=OFF

build: deps build-release/build.ninja
	cmake --build build-release -j $(JOBS)

play: build
	./build-release/holdout --assets assets $(ARGS)

# Installs the release build under PREFIX (DESTDIR, when set, is put in front of every path).
PREFIX ?= /usr/local

install: build
	DESTDIR="$(DESTDIR)" cmake --install build-release --prefix "$(PREFIX)"

# The .deb for Debian 12, written into build-release/.
package: build
	cd build-release && cpack -G DEB

# The writers' proofreading reports of the two stories (docs/story-N.md), written from the tables.
# Run it after changing assets/Data/; the StoryDocs test fails while they are out of date.
STORY_MODES = 1 2

story-docs: build
	@for m in $(STORY_MODES); do \
	  ./build-release/holdout check --story --mode $$m --assets assets --out docs/story-$$m.md || exit 1; \
	  echo "story-docs: wrote docs/story-$$m.md"; \
	done

# The test build fails on any compiler warning; `make play` stays forgiving.
build-test/build.ninja:
	cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOLDOUT_SANITIZE=ON -DHOLDOUT_BENCH=OFF -DHOLDOUT_WERROR=ON

test: deps build-test/build.ninja
	@./scripts/check-format.sh
	@grep -q '^HOLDOUT_WERROR:BOOL=ON' build-test/CMakeCache.txt || cmake -S . -B build-test -DHOLDOUT_WERROR=ON >/dev/null
	cmake --build build-test -j $(JOBS)
	cd build-test && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)
	@./web/tests/run.sh

build-bench/build.ninja:
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DHOLDOUT_TESTS=OFF -DHOLDOUT_BENCH=ON

bench: deps build-bench/build.ninja
	@./scripts/install-deps.sh bench
	cmake --build build-bench -j $(JOBS)
	./bench/run-all.sh build-bench

# Fuzzing (clang, libFuzzer, ASan+UBSan): each target runs FUZZ_SECONDS on its seed corpus.
FUZZ_SECONDS ?= 30

build-fuzz/build.ninja:
	./scripts/install-deps.sh fuzz
	cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++

fuzz: deps build-fuzz/build.ninja
	./scripts/install-deps.sh fuzz
	cmake --build build-fuzz -j $(JOBS)
	./fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

# The web page (Emscripten; Debian's package wants its node modules on NODE_PATH).
WEB_ENV = NODE_PATH=/usr/share/nodejs
WEB_PORT ?= 8080

deps-web:
	@./scripts/install-deps.sh web

build-web/build.ninja:
	$(WEB_ENV) emcmake cmake -S web -B build-web -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel

web-build: build-web/build.ninja
	$(WEB_ENV) cmake --build build-web -j $(JOBS)

web: deps-web web-build

serve-web: web
	@echo "serve-web: Holdout on http://localhost:$(WEB_PORT)/ (Ctrl-C stops)"
	@python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory build-web

clean:
	rm -rf build-release build-test build-bench build-web
