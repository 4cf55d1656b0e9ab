#pragma once

#include "transactions/trxheader.h"
#include "transactions/trxline.h"

#include <QList>
#include <QString>
#include <optional>

namespace mercanta {

// A stored document's header and lines as they were read for the window:
// what the user's changes were made to.
struct DocumentImage {
    TrxHeader header;
    QList<TrxLine> lines; // in stored order
};

// Why a save of a document shown as `shown` must be refused, now that the
// database holds `stored` (nullopt: the document is no longer stored); no
// value when the stored document is still the one shown. Only what the
// document itself stores counts: its header and its lines' own columns, not
// the products' figures, which other documents move.
std::optional<QString> changedMeanwhile(const DocumentImage &shown, const std::optional<DocumentImage> &stored);

} // namespace mercanta
