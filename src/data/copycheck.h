#pragma once

#include <QString>

namespace mercanta {

// The check of a database file's pages and rows that the engine's quick
// check makes, spread over threads: each table with its indexes on a
// connection of its own, and beside them the accounting of every page (each
// one in exactly one tree or in the free list), which is what the
// whole-file form adds to the tables' forms.
namespace CopyCheck {

struct Outcome {
    bool ran = false; // false: the file could not be read this way (`damage` says why)
    QString damage;   // empty when the file is sound
};

// `uri` is the engine's URI of the file, opened to read only.
Outcome pagesAndRows(const QString &uri, const QString &path);

} // namespace CopyCheck

} // namespace mercanta
