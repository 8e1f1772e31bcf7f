# The two commands: `make run` (the application against the local meeting service) and
# `make test` (every test). Each does its own set-up first.
BUILD ?= build

.PHONY: run test build build-run setup test-asan test-tsan clean

setup:
	@scripts/setup

build: setup
	@scripts/build $(BUILD)

# The application, the transcoder and what they load; no test or benchmark program.
build-run: setup
	@scripts/build --target zuv_run $(BUILD)

run: build-run
	@scripts/run $(BUILD)

test: build
	@scripts/test $(BUILD)

# Only the sanitizer run of the unit tests marked SANITIZE (also part of `make test`).
test-asan: setup
	@scripts/test-asan $(BUILD)-asan

# Only the ThreadSanitizer run of the unit tests marked TSAN (also part of `make test`).
test-tsan: setup
	@scripts/test-tsan $(BUILD)-tsan

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-tsan
