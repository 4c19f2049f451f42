# Thin wrapper around CMake for the README's two commands.
JOBS ?= $(shell nproc)
IWAD_DEFAULT := /usr/share/games/doom/freedoom1.wad

.PHONY: deps build run test bench clean

deps:
	sh tools/deps.sh

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZANT_TESTS=OFF >/dev/null
	cmake --build build -j $(JOBS)

# Runs the program in the current directory; without a HERETIC1.WAD there it
# uses the freedoom IWAD.
run: build
	@if [ -f HERETIC1.WAD ] || [ -f heretic1.wad ]; then ./build/zant $(ARGS); \
	else ./build/zant -w $(IWAD_DEFAULT) $(ARGS); fi

test: deps
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Sanitize -DZANT_TESTS=ON >/dev/null
	cmake --build build-test -j $(JOBS)
	cd build-test && ctest -j $(JOBS) --output-on-failure

bench: deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZANT_TESTS=OFF -DZANT_BENCH=ON >/dev/null
	cmake --build build-bench -j $(JOBS)

clean:
	rm -rf build build-test build-bench
