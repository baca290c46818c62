# Two commands matter: `make play` and `make test`. The rest serve development.
.PHONY: play test bench deps build clean fuzz

JOBS ?= $(shell nproc)

deps:
	@./scripts/install-deps.sh

build-release/build.ninja:
	cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DHOLDOUT_TESTS=OFF -DHOLDOUT_BENCH=OFF

build: deps build-release/build.ninja
	cmake --build build-release -j $(JOBS)

play: build
	./build-release/holdout --assets assets $(ARGS)

build-test/build.ninja:
	cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOLDOUT_SANITIZE=ON -DHOLDOUT_BENCH=OFF

test: deps build-test/build.ninja
	cmake --build build-test -j $(JOBS)
	cd build-test && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

build-bench/build.ninja:
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DHOLDOUT_TESTS=OFF -DHOLDOUT_BENCH=ON

bench: deps build-bench/build.ninja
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

clean:
	rm -rf build-release build-test build-bench
