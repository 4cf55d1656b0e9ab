/*
 * Holds the texts that ask for a transaction and turns the typed answers into values. A letter
 * becomes a type code in text form, which typeCode later turns into a number, and a number answer
 * is parsed as Money and rounded. Nothing here keeps state.
 */
#include "reports/reportprompts.h"

#include "data/money.h"

namespace mercanta::ReportPrompts {

QString typePrompt()
{
    return QStringLiteral("What type of transaction is it you wish to view?") + QChar(10)
           + QStringLiteral("(I = Invoice, C = Credit, O = Order)");
}

QString numberPrompt()
{
    return QStringLiteral("Please enter the transaction number you wish to view.");
}

QString invalidTypeMessage()
{
    return QStringLiteral("Invalid transaction type entered.");
}

QString typeFromAnswer(const QString &answer)
{
    // Only the case is evened out: a letter with a space beside it matches none of the three and
    // gives the empty text.
    const QString a = answer.toUpper();
    if (a == QLatin1String("I"))
        return QStringLiteral("1");
    if (a == QLatin1String("C"))
        return QStringLiteral("-1");
    if (a == QLatin1String("O"))
        return QStringLiteral("0");
    return QString();
}

std::optional<qint32> numberFromAnswer(const QString &answer, QString *error)
{
    const std::optional<Money> m = Money::parse(answer);
    if (!m) {
        *error = answer.trimmed().isEmpty()
                     ? QStringLiteral("No transaction number was entered.")
                     : QStringLiteral("\"%1\" is not a transaction number.").arg(answer.trimmed());
        return std::nullopt;
    }
    // The quotient is still 64 bits wide, so the range is tested before the cast below; 2.5 comes
    // out as 2 and 3.5 as 4.
    const qint64 whole = m->rounded(0).units() / Money::Scale;
    if (whole > std::numeric_limits<qint32>::max() || whole < std::numeric_limits<qint32>::min()) {
        *error = QStringLiteral("%1 is too large for a transaction number.").arg(answer.trimmed());
        return std::nullopt;
    }
    return qint32(whole);
}

std::optional<qint32> typeCode(const QString &type)
{
    if (type == QLatin1String("1"))
        return 1;
    if (type == QLatin1String("-1"))
        return -1;
    if (type == QLatin1String("0"))
        return 0;
    return std::nullopt;
}

std::pair<QDate, QDate> defaultPeriod(const QDate &today)
{
    // On the first of a month both days are the same.
    return {QDate(today.year(), today.month(), 1), today};
}

} // namespace mercanta::ReportPrompts
