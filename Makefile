# make run   builds and starts Quorin (program folder ./run, kept across rebuilds and `make clean`)
# make test  builds everything and runs every test headless
BUILD_DIR ?= build
RUN_DIR   ?= run
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test bench clean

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

bench: build
	@for b in $(BUILD_DIR)/bin/bench_*; do echo "== $$b"; $$b; done

clean:
	@rm -rf $(BUILD_DIR)
