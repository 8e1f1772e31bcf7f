#pragma once

#include <cstddef>
#include <cstdint>

// Each returns normally on any input; a crash, hang or sanitizer report is the finding.
void fuzzEventParse(const uint8_t* data, size_t size);
void fuzzSnapshotDecode(const uint8_t* data, size_t size);
void fuzzFrameAssembly(const uint8_t* data, size_t size);
void fuzzRecvData(const uint8_t* data, size_t size);
void fuzzSvgReader(const uint8_t* data, size_t size);
void fuzzShapeFactory(const uint8_t* data, size_t size);
// Waits until the view's thread has handled what the receive target handed it.
void fuzzSettle();
