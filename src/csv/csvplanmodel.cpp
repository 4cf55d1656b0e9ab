/*
 * Shows an import plan as a flat read-only table, making each cell's text when a view asks for it.
 * The plan is borrowed, not copied, so it must outlive its use here. Row numbers are worked out
 * from the current sizes of the plan's three lists, so a plan that has changed must be handed to
 * setPlan again.
 */
#include "csv/csvplanmodel.h"

namespace mercanta {

// Null is allowed and empties the table.
void CsvPlanModel::setPlan(const CsvImportPlan *plan)
{
    beginResetModel();
    m_plan = plan;
    endResetModel();
}

int CsvPlanModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_plan)
        return 0;
    return int(m_plan->refused.size() + m_plan->changed.size() + m_plan->added.size());
}

int CsvPlanModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CsvPlanModel::data(const QModelIndex &index, int role) const
{
    if (!m_plan || !index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    qsizetype row = index.row();
    if (row < m_plan->refused.size()) {
        const CsvRefusal &r = m_plan->refused[row];
        switch (index.column()) {
        case Line: return r.line;
        case Code: return r.code;
        case Outcome: return QStringLiteral("Refused");
        case Details: return r.reason;
        default: return {};
        }
    }
    // The rest of the row number counts through the changed lines, then the added ones. With 2
    // refused and 3 changed, row 6 becomes 4, which is past the changed lines and gives added[1].
    row -= m_plan->refused.size();
    const bool changed = row < m_plan->changed.size();
    const CsvImportLine &l = changed ? m_plan->changed[row] : m_plan->added[row - m_plan->changed.size()];
    switch (index.column()) {
    case Line: return l.line;
    case Code: return l.code.isValid() ? l.code.toString() : QStringLiteral("(Autonumber)");
    case Outcome: return changed ? QStringLiteral("Changed") : QStringLiteral("New");
    case Details: {
        QStringList parts;
        for (const CsvFieldChange &c : l.changes) {
            // A new row has no former value to show, and its code already stands in the Code
            // column.
            if (changed)
                parts << QStringLiteral("%1: %2 \u2192 %3").arg(c.column, c.beforeText(m_plan->locale), c.afterText(m_plan->locale));
            else if (c.column != QLatin1String("Code"))
                parts << QStringLiteral("%1: %2").arg(c.column, c.afterText(m_plan->locale));
        }
        return parts.join(QStringLiteral("; "));
    }
    default: return {};
    }
}

QVariant CsvPlanModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const names[] = {"Line", "Code", "Import", "Details"};
    // The range check guards the array, which needs one name per column of the enum.
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(names[section]) : QVariant();
}

QString CsvPlanModel::summary(const CsvImportPlan &plan)
{
    return QStringLiteral("New: %1   Changed: %2   Unchanged: %3   Refused: %4")
        .arg(plan.added.size())
        .arg(plan.changed.size())
        .arg(plan.unchanged)
        .arg(plan.refused.size());
}

} // namespace mercanta
