# Thin wrapper around CMake for the README's two commands.
JOBS ?= $(shell nproc)
IWAD_DEFAULT := /usr/share/games/doom/freedoom1.wad

.PHONY: deps build run test test-threads bench clean install uninstall

PREFIX ?= /usr/local
DESTDIR ?=

deps:
	sh tools/deps.sh

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZANT_TESTS=OFF >/dev/null
	cmake --build build -j $(JOBS)

# Runs the program in the current directory. Without a HERETIC1.WAD there it
# uses the Heretic IWAD that ZANT_HERETIC_IWAD names (the free Blasphemer
# IWAD, say); otherwise the program's own search finds the main WAD: a
# Heretic IWAD in the WAD directories first, then another game's (freedoom).
run: build
	@if [ ! -f HERETIC1.WAD ] && [ ! -f heretic1.wad ] && [ -n "$$ZANT_HERETIC_IWAD" ] && [ -f "$$ZANT_HERETIC_IWAD" ]; \
	then ./build/zant -w "$$ZANT_HERETIC_IWAD" $(ARGS); else ./build/zant $(ARGS); fi

test: deps
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Sanitize -DZANT_TESTS=ON >/dev/null
	cmake --build build-test -j $(JOBS)
	cd build-test && ctest -j $(JOBS) --output-on-failure
	$(MAKE) test-threads

# The node builder's threads under the thread sanitizer: its own tests (two
# to four threads), a rebuild of freedoom1.wad on four threads with the
# check thread beside it, and of its largest level alone, whose subtrees
# are built on helper threads in this process (the whole WAD goes to worker
# processes of one thread each). Any data race fails the run.
test-threads:
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=ThreadSanitize -DZANT_TESTS=ON >/dev/null
	cmake --build build-tsan -j $(JOBS) --target test_builder_threads zantbsp
	TSAN_OPTIONS=halt_on_error=1 ./build-tsan/test_builder_threads
	TSAN_OPTIONS=halt_on_error=1 ./build-tsan/zantbsp -q -t 4 -o build-tsan/rebuilt.wad $(IWAD_DEFAULT)
	TSAN_OPTIONS=halt_on_error=1 ./build-tsan/zantbsp -q -t 4 -l E1M5 -o build-tsan/rebuilt.wad $(IWAD_DEFAULT)
	rm -f build-tsan/rebuilt.wad

bench: deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZANT_TESTS=OFF -DZANT_BENCH=ON >/dev/null
	cmake --build build-bench -j $(JOBS)

# make install [PREFIX=/usr/local] [DESTDIR=staging]
install: build
	DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)"

uninstall:
	rm -f "$(DESTDIR)$(PREFIX)/bin/zant" "$(DESTDIR)$(PREFIX)/bin/zantbsp" \
	      "$(DESTDIR)$(PREFIX)/share/man/man6/zant.6" "$(DESTDIR)$(PREFIX)/share/man/man6/zantbsp.6" \
	      "$(DESTDIR)$(PREFIX)/share/doc/zant/ZANT.TXT" "$(DESTDIR)$(PREFIX)/share/doc/zant/ZANT.INI"
	-rmdir "$(DESTDIR)$(PREFIX)/share/doc/zant" 2>/dev/null

clean:
	rm -rf build build-test build-tsan build-bench
