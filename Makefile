# The two everyday commands: `make run` and `make test`. Both install what is missing first.
# `make deb` builds the Debian package tivoket_<version>_<arch>.deb in this folder.
PRESET ?= dev
BUILD := build/$(PRESET)
JOBS ?= $(shell nproc)

.PHONY: deps build run test test-asan test-desktops bench deb clean

deps:
	bash scripts/install-deps

build: deps
	cmake --preset $(PRESET) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/tivoket

test: build
	TZ=Asia/Tokyo LANG=C.UTF-8 LC_ALL=C.UTF-8 ctest --test-dir $(BUILD) --output-on-failure --timeout 300 -j $(JOBS)

# The whole suite, end-to-end tests included, under AddressSanitizer and UBSan: any report
# fails its test. Leaks of system libraries at exit are suppressed by tests/lsan.supp.
SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp
test-asan:
	$(SANITIZER_ENV) $(MAKE) test PRESET=asan

# Tivoket at login on real desktops (Xfce, LXQt, GNOME, Plasma), each under its session
# manager; installs the desktops first. Not part of `make test`.
test-desktops: build
	TZ=Asia/Tokyo LANG=C.UTF-8 LC_ALL=C.UTF-8 bash tests/desktops/run $(BUILD)/tivoket $(DESKTOPS)

bench: build
	bash scripts/run-benchmarks $(BUILD)

deb: build
	cd $(BUILD) && cpack -G DEB
	cp $(BUILD)/tivoket_*.deb .

clean:
	rm -rf build
