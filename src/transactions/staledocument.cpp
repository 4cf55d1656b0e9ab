/*
 * Compares a document as read for the window with what is stored now and words the first
 * difference found as a refusal message. changedMeanwhile goes from the gravest change to the
 * slightest: deleted, processed, a line changed or removed, then lines added or the header
 * changed. Lines are paired by position, so both images must list them in the same stored order.
 */
#include "transactions/staledocument.h"

#include "transactions/trxtypes.h"

#include <algorithm>

namespace mercanta {

namespace {

bool sameHeader(const TrxHeader &a, const TrxHeader &b)
{
    return a.trxId == b.trxId && a.type == b.type && a.number == b.number && a.date == b.date
           && a.recipient == b.recipient && a.reference == b.reference && a.remark == b.remark
           && a.discount == b.discount && a.total == b.total && a.taxRate == b.taxRate && a.processed == b.processed;
}

bool sameLine(const TrxLine &a, const TrxLine &b)
{
    return a.id == b.id && a.product.code == b.product.code && a.caseQty == b.caseQty && a.quantity == b.quantity
           && a.discount == b.discount && a.price == b.price && a.points == b.points && a.busValue == b.busValue;
}

QString nothingSaved(const QString &what)
{
    return what + QStringLiteral(" meanwhile (by another copy of the program), so nothing was saved.");
}

} // namespace

std::optional<QString> changedMeanwhile(const DocumentImage &shown, const std::optional<DocumentImage> &stored)
{
    const QString doc = QStringLiteral("this ") + trxCaption(shown.header.type).toLower();
    const QString sentence = QStringLiteral("This ") + trxCaption(shown.header.type).toLower();
    if (!stored || stored->header.trxId != shown.header.trxId)
        return nothingSaved(sentence + QStringLiteral(" was deleted"));
    // Asked before the lines are compared, so a document both edited and processed elsewhere is
    // reported as processed.
    if (stored->header.processed && !shown.header.processed)
        return nothingSaved(sentence + QStringLiteral(" was changed and processed"));
    // The first line that differs names the change, by its place in the
    // document as it was read (where the user last saw it unedited).
    const qsizetype common = std::min(shown.lines.size(), stored->lines.size());
    for (qsizetype i = 0; i < common; ++i) {
        const TrxLine &was = shown.lines.at(i);
        const TrxLine &now = stored->lines.at(i);
        if (sameLine(was, now))
            continue;
        const QString line = QStringLiteral("Line %1 (product %2) of %3").arg(i + 1).arg(was.product.code).arg(doc);
        bool stillThere = false;
        for (const TrxLine &l : stored->lines)
            stillThere = stillThere || l.id == was.id;
        return nothingSaved(line + (stillThere ? QStringLiteral(" was changed") : QStringLiteral(" was removed")));
    }
    // The common lines are equal here, so the first missing line is the one just after them.
    if (shown.lines.size() > stored->lines.size()) {
        const TrxLine &was = shown.lines.at(common);
        return nothingSaved(QStringLiteral("Line %1 (product %2) of %3 was removed")
                                .arg(common + 1)
                                .arg(was.product.code)
                                .arg(doc));
    }
    if (shown.lines.size() < stored->lines.size() || !sameHeader(shown.header, stored->header))
        return nothingSaved(sentence + QStringLiteral(" was changed"));
    return std::nullopt;
}

} // namespace mercanta
