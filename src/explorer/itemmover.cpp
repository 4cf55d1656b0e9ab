/*
 * Moves items between categories with one database command per code. The cut list lives in the
 * session, not here, so movers on the same session share it: cut() fills it and paste() uses it
 * up, while move() goes round it. Both ways end in moveCodes, which carries on after a failure and
 * returns the items that stayed.
 */
#include "explorer/itemmover.h"

#include "common/session.h"
#include "explorer/categorynodes.h"

namespace mercanta {

using namespace ItemCommands;

bool ItemMover::takes(const QString &category, const QString &kind)
{
    return isItemTable(kind) && CategoryNodes::isCategoryKey(category) && CategoryNodes::kindOfKey(category) == kind;
}

const CutList &ItemMover::cutList() const
{
    return m_session.cut;
}

void ItemMover::setPending(bool pending)
{
    m_session.cut.pending = pending;
}

QList<bool> ItemMover::cut(const QString &kind, const QStringList &codes, const QList<int> &selectedRows)
{
    CutList &cut = m_session.cut;
    cut.kind = kind;
    cut.codes.clear();
    QList<bool> isCut(codes.size(), false);
    for (int row : selectedRows) {
        if (row < 0 || row >= codes.size())
            continue;
        // The flag and the code are set together, so a row is reported as cut only if paste() will
        // find its code.
        if (const auto code = itemCode(codes.at(row))) {
            isCut[row] = true;
            cut.codes.append(*code);
        }
    }
    return isCut;
}

QList<MoveFailure> ItemMover::paste(const QString &category)
{
    CutList &cut = m_session.cut;
    QList<MoveFailure> failures;
    if (takes(category, cut.kind))
        failures = moveCodes(cut.kind, category, cut.codes);
    // Codes that failed to move are dropped too, so a second paste does not try them again. The
    // kind and the pending mark stay.
    cut.codes.clear();
    return failures;
}

QList<MoveFailure> ItemMover::move(const QString &kind, const QString &category, const QStringList &codes)
{
    if (!takes(category, kind))
        return {};
    QList<qint32> numbers;
    for (const QString &text : codes) {
        if (const auto code = itemCode(text))
            numbers.append(*code);
    }
    return moveCodes(kind, category, numbers);
}

QList<MoveFailure> ItemMover::moveCodes(const QString &kind, const QString &category, const QList<qint32> &codes)
{
    QList<MoveFailure> failures;
    for (qint32 code : codes) {
        const Outcome out = moveItem(m_session.db(), &m_session.events, kind, category, code);
        if (out.change != Change::Done)
            failures.append({code, out});
    }
    return failures;
}

} // namespace mercanta
