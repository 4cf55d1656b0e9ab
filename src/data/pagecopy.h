#pragma once

#include <QString>

#include <functional>

namespace mercanta {

// A copy of a database file page by page, as the engine's own backup
// makes it: every page as it stood at the start of one read transaction,
// which a save by another connection or program neither enters half-way
// nor holds up. It is written without flushes; its one flush is the
// caller's, before the copy is given a name.
namespace PageCopy {

enum class Result {
    Done,
    Unavailable, // the source could not be opened this way: copy it by other means
    Busy,        // another program's lock kept the copy from starting
    Cancelled,
    Failed,
};
struct Outcome {
    Result result = Result::Failed;
    QString error; // the engine's words, for Unavailable, Busy and Failed
};

// `source` is the engine's URI of the database in use (its own access
// mode kept); `target` an empty file. `cancelled` is asked between steps;
// a cancelled or failed copy leaves `target` for the caller to remove.
Outcome copy(const QString &source, const QString &target, const std::function<bool()> &cancelled);

} // namespace PageCopy

} // namespace mercanta
