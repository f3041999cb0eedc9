# Front door over the CMake presets. `make play` and `make test` are the two set-up commands.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: play test bench deps build-release build-asan clean

deps:
	./scripts/install-deps.sh

build-release: deps
	cmake --preset release
	cmake --build build/release -j $(JOBS)

build-asan: deps
	cmake --preset asan
	cmake --build build/asan -j $(JOBS)

## Installs what is missing, builds the release preset and runs the game.
play: build-release
	./scripts/play.sh

## Installs what is missing, checks the formatting, builds the sanitizer preset and runs every test.
test: deps
	./scripts/check-format.sh
	$(MAKE) build-asan
	ctest --preset asan -j $(JOBS)
	./build/asan/bin/tollkeep check assets
	JOBS=$(JOBS) ./scripts/tsan.sh
	JOBS=$(JOBS) ./scripts/fuzz.sh 5

## Builds the release preset and runs the benchmarks.
bench: build-release
	./build/release/bin/tollkeep_bench

clean:
	rm -rf build
