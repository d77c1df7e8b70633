# The two everyday commands: `make run` and `make test`. Both install what is missing first.
# `make deb` builds the Debian package tivoket_<version>_<arch>.deb in this folder.
PRESET ?= dev
BUILD := build/$(PRESET)
JOBS ?= $(shell nproc)

.PHONY: deps build run test bench deb clean

deps:
	bash scripts/install-deps

build: deps
	cmake --preset $(PRESET) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/tivoket

test: build
	TZ=Asia/Tokyo LANG=C.UTF-8 LC_ALL=C.UTF-8 ctest --test-dir $(BUILD) --output-on-failure --timeout 300 -j $(JOBS)

bench: build
	bash scripts/run-benchmarks $(BUILD)

deb: build
	cd $(BUILD) && cpack -G DEB
	cp $(BUILD)/tivoket_*.deb .

clean:
	rm -rf build
