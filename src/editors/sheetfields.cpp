/*
 * Converts field values in both directions: display turns a stored value into text, and parse
 * turns typed text into a value to store or a Problem, which problemMessage puts into words. Typed
 * numbers first pass through normalised, which removes the locale's conventions so that the
 * conversions after it deal with one plain form. The functions keep no state, so display and parse
 * must be given the same locale for a shown number to be read back correctly.
 */
#include "editors/sheetfields.h"

#include "data/money.h"

#include "data/variants.h"

#include <cmath>
#include <limits>

namespace mercanta::fieldtext {

namespace {


// Leaves out thousands separators and writes the fewest digits that still give the same double:
// 1234.5 appears as "1234,5" in a German locale. A value that is not numeric is shown as it is, so
// odd data stays visible.
QString plainNumber(const QVariant &value, const QLocale &locale)
{
    if (isWholeNumber(value))
        return QString::number(value.toLongLong());
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        return value.toString();
    QLocale plain = locale;
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    return plain.toString(d, 'f', QLocale::FloatingPointShortest);
}

// Some locales group thousands with a no-break or narrow no-break space, which users can hardly
// type. Treating the three alike lets an ordinary space stand in for them.
bool isSpaceLike(QStringView s)
{
    return s == u" " || s == u"\u00a0" || s == u"\u202f";
}

} // namespace

QString display(const QVariant &value, FieldKind kind, const QLocale &locale)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (kind) {
    case FieldKind::Money: {
        const auto m = Money::fromVariant(value);
        // An amount that Money cannot read is shown raw instead of as an empty or zero field.
        if (!m)
            return value.toString();
        // The pattern always groups thousands, also where the locale would not.
        QLocale grouped = locale;
        grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
        return m->format(grouped);
    }
    case FieldKind::Whole:
    case FieldKind::Units:
    case FieldKind::Number:
        return plainNumber(value, locale);
    default:
        return value.toString();
    }
}

// Returns an optional minus, ASCII digits and at most one dot, or nothing if the text is no
// number. In a German locale "1.234,50" becomes "1234.50"; a leading plus is dropped.
std::optional<QString> normalised(const QString &input, const QLocale &locale)
{
    QString text = input.trimmed();
    const QString group = locale.groupSeparator();
    const QString point = locale.decimalPoint();
    QString out;
    out.reserve(text.size());
    int i = 0;
    // The locale's own sign may be a different character from the keyboard hyphen, so both are
    // accepted and the length of the one found is skipped.
    if (text.startsWith(locale.negativeSign()) || text.startsWith(QLatin1Char('-'))) {
        out += QLatin1Char('-');
        i = text.startsWith(locale.negativeSign()) ? int(locale.negativeSign().size()) : 1;
    } else if (text.startsWith(locale.positiveSign()) || text.startsWith(QLatin1Char('+'))) {
        i = text.startsWith(locale.positiveSign()) ? int(locale.positiveSign().size()) : 1;
    }
    bool seenPoint = false;
    bool anyDigit = false;
    while (i < text.size()) {
        const QStringView rest = QStringView(text).mid(i);
        // isDigit() is also true for digits of other scripts, which the later conversions do not
        // expect; the limit of 128 leaves 0 to 9.
        if (rest.front().isDigit() && rest.front().unicode() < 128) {
            out += rest.front();
            anyDigit = true;
            ++i;
        } else if (!seenPoint && !point.isEmpty() && rest.startsWith(point)) {
            out += QLatin1Char('.');
            seenPoint = true;
            i += int(point.size());
        } else if (!seenPoint && !group.isEmpty()
                   && (rest.startsWith(group) || (isSpaceLike(group) && isSpaceLike(rest.first(1))))) {
            i += rest.startsWith(group) ? int(group.size()) : 1;
        } else if (!seenPoint && rest.front() == QLatin1Char('.') && group != QLatin1String(".")) {
            out += QLatin1Char('.');
            seenPoint = true;
            ++i;
        } else {
            return std::nullopt;
        }
    }
    // Rejects a lone sign or point, while ".5" and "5." pass.
    if (!anyDigit)
        return std::nullopt;
    return out;
}

Parsed parse(const QString &text, FieldKind kind, const QLocale &locale)
{
    Parsed p;
    // A blank numeric field means zero, in the type its kind stores. Callers that must tell blank
    // from 0 have to check the text first, as ProductRecord::precheck does.
    if (text.trimmed().isEmpty()) {
        p.value = kind == FieldKind::Money ? QVariant(Money().toSqlText())
                  : kind == FieldKind::Number ? QVariant(0.0)
                                              : QVariant(0);
        return p;
    }
    const auto plain = normalised(text, locale);
    if (!plain) {
        p.problem = Problem::NotANumber;
        return p;
    }
    switch (kind) {
    case FieldKind::Money: {
        const auto m = Money::parse(*plain);
        // The text is already known to be a number here, so a failure is reported as an amount
        // that is too large.
        if (!m || !m->isStorable())
            p.problem = Problem::TooLarge;
        else
            p.value = m->toSqlText();
        break;
    }
    case FieldKind::Number: {
        bool ok = false;
        const double d = plain->toDouble(&ok);
        if (!ok || !std::isfinite(d))
            p.problem = Problem::TooLarge;
        else
            p.value = d;
        break;
    }
    case FieldKind::Whole:
    case FieldKind::Units: {
        // "12.00" is still twelve; "12.5" is not a whole number.
        const qsizetype dot = plain->indexOf(QLatin1Char('.'));
        const QString fraction = dot < 0 ? QString() : plain->mid(dot + 1);
        // Compares with a run of zeros of the same length: "00" passes and "50" does not. Nothing
        // after the dot, as in "12.", is accepted too.
        if (!fraction.isEmpty() && fraction != QString(fraction.size(), QLatin1Char('0'))) {
            p.problem = Problem::NotWhole;
            break;
        }
        QString whole = dot < 0 ? *plain : plain->left(dot);
        // Input such as ".0" or "-.0" has no digits before the dot, and toLongLong would fail
        // without the added 0.
        if (whole.isEmpty() || whole == QLatin1String("-"))
            whole += QLatin1Char('0');
        bool ok = false;
        // Longer texts are not converted, and ok stays false, so they end in one of the range
        // problems below. The 32-bit limits need at most 11 characters with the sign.
        const qlonglong n = whole.size() > 12 ? 0 : whole.toLongLong(&ok);
        // Units are tested first so that 40,000, or even 3,000,000,000, gets the message that
        // names the allowed range instead of the general one.
        if (kind == FieldKind::Units && (!ok || n < std::numeric_limits<qint16>::min()
                                         || n > std::numeric_limits<qint16>::max()))
            p.problem = Problem::OutOfRange;
        else if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
            p.problem = Problem::TooLarge;
        else
            p.value = int(n);
        break;
    }
    default:
        p.value = storedText(text);
        break;
    }
    return p;
}

QString problemMessage(const SheetField &field, const QString &tabName, Problem problem, const QLocale &locale)
{
    QLocale grouped = locale;
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    QString name = field.caption;
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    const QString where = QStringLiteral("\"%1\" on the %2 tab").arg(name, tabName);
    switch (problem) {
    case Problem::NotANumber:
        // Asks for a whole number at once, so that someone who typed letters does not then enter
        // 12.5 and get refused again.
        return field.kind == FieldKind::Whole || field.kind == FieldKind::Units ? where + QStringLiteral(" needs a whole number. Please check.")
                                              : where + QStringLiteral(" needs a number. Please check.");
    case Problem::NotWhole:
        return where + QStringLiteral(" needs a whole number. Please check.");
    case Problem::TooLarge:
        if (field.kind == FieldKind::Money)
            return where + QStringLiteral(" holds an amount that is too large. The largest amount allowed is %1. "
                                          "Please check.")
                               .arg(Money::largestStored().format(grouped));
        return where + QStringLiteral(" holds a number that is too large. Please check.");
    case Problem::OutOfRange:
        return where + QStringLiteral(" must be a whole number from %1 to %2. Please check.")
                           .arg(grouped.toString(std::numeric_limits<qint16>::min()),
                                grouped.toString(std::numeric_limits<qint16>::max()));
    case Problem::None:
        break;
    }
    return QString();
}

QVariant storedText(const QString &text)
{
    // Qt binds a null QString as SQL NULL, so a null text is replaced by an empty one that is not
    // null. A cleared field is then stored as empty text.
    return text.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(text);
}

} // namespace mercanta::fieldtext
