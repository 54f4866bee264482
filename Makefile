# make run   builds and starts Quorin (program folder ./run, kept across rebuilds and `make clean`)
# make test  builds everything and runs every test headless
# make package  builds the Debian package quorin_<version>_<arch>.deb into this folder
BUILD_DIR ?= build
RUN_DIR   ?= run
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test bench package clean

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The program folder holds the program, its help file and data/data.mdb (created on first start).
run: build
	@mkdir -p $(RUN_DIR)
	@cp -f $(BUILD_DIR)/bin/quorin $(BUILD_DIR)/bin/quorin-cli $(RUN_DIR)/
	@if [ -f $(BUILD_DIR)/bin/quorinhelp.html ]; then cp -f $(BUILD_DIR)/bin/quorinhelp.html $(RUN_DIR)/; fi
	@cd $(RUN_DIR) && ./quorin

test: build
	@cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 1200

# cpack installs the build into a staging folder (binaries stripped) and packs it; the .deb is
# copied here so that `apt install ./quorin_*.deb` works from the checkout.
package: build
	@rm -f $(BUILD_DIR)/quorin_*.deb quorin_*.deb
	@cd $(BUILD_DIR) && cpack -G DEB
	@cp -f $(BUILD_DIR)/quorin_*.deb .

bench: build
	@for b in $(BUILD_DIR)/bin/bench_*; do echo "== $$b"; $$b; done

clean:
	@rm -rf $(BUILD_DIR)
