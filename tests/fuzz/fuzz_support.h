#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// What every harness needs around the code it feeds: an application object
// for the Qt types, a manual clock so no timer of the code under test waits on
// wall time, and no console output per input.
namespace FuzzSupport {

// Idempotent; called from LLVMFuzzerInitialize.
void start();

// The input without a copy; valid while libFuzzer's buffer is.
inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Runs what the code under test left for the event loop (deleteLater, queued
// calls), so one input's objects are gone before the next.
void settle();

} // namespace FuzzSupport
