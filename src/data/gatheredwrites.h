#pragma once

namespace mercanta {

// A file system layer of the engine's for a copy written page by page from
// the first page to the last: the pages written one after another reach the
// file in writes of 64 KiB instead of one system call a page, which costs
// the copy more than its reading. Nothing is held back across a read,
// a size asked for, a truncation, a flush, an unlock or a close, so the
// engine always finds in the file what it wrote.
namespace GatheredWrites {

// The layer's name for sqlite3_open_v2 (registered on the first call, not
// as the default).
const char *vfsName();

// For sqlite3_file_control on the copy's "main": writes what is held and
// answers whether every write reached the file.
constexpr int WriteHeldOp = 0x4d430001;

} // namespace GatheredWrites

} // namespace mercanta
