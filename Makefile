# Thin wrapper around CMake for the README's two commands.
JOBS ?= $(shell nproc)
IWAD_DEFAULT := /usr/share/games/doom/freedoom1.wad

.PHONY: deps build run test bench clean install uninstall

PREFIX ?= /usr/local
DESTDIR ?=

deps:
	sh tools/deps.sh

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZANT_TESTS=OFF >/dev/null
	cmake --build build -j $(JOBS)

# Runs the program in the current directory; without a HERETIC1.WAD there it
# uses the Heretic IWAD that ZANT_HERETIC_IWAD names (the free Blasphemer
# IWAD, say), and failing that the freedoom IWAD.
run: build
	@if [ -f HERETIC1.WAD ] || [ -f heretic1.wad ]; then ./build/zant $(ARGS); \
	elif [ -n "$$ZANT_HERETIC_IWAD" ] && [ -f "$$ZANT_HERETIC_IWAD" ]; then ./build/zant -w "$$ZANT_HERETIC_IWAD" $(ARGS); \
	else ./build/zant -w $(IWAD_DEFAULT) $(ARGS); fi

test: deps
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Sanitize -DZANT_TESTS=ON >/dev/null
	cmake --build build-test -j $(JOBS)
	cd build-test && ctest -j $(JOBS) --output-on-failure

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
	rm -rf build build-test build-bench
