/*
 * Turns a database value into the text a report prints, by the field's format and the locale.
 * formatReportValue() picks the rule from the format's kind, or from the value's own type when the
 * kind is Default. A value that does not fit its kind is mostly shown as its plain text, so the
 * reader still sees what is stored.
 */
#include "reports/reportformat.h"

#include "data/money.h"
#include "data/variants.h"

#include <QDateTime>

namespace mercanta {

namespace {

QDate dateOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    // Cut to the length of YYYY-MM-DD, so that a time behind the date is ignored.
    const QString s = v.toString().trimmed();
    return QDate::fromString(s.left(10), Qt::ISODate);
}

// A fixed number of decimals, or (decimals < 0) four at most with the
// trailing zeros dropped; shown as amounts are.
QString plainNumber(const QVariant &v, int decimals, const QLocale &locale)
{
    const std::optional<Money> m = Money::fromVariant(v);
    if (!m)
        return v.toString();
    QString text = m->format(locale, decimals < 0 ? 4 : decimals);
    // "2.5000" becomes "2.5"; "3.0000" becomes "3." and then "3". The test for a decimal point
    // keeps the zeros of a whole number such as "100".
    if (decimals < 0 && text.contains(locale.decimalPoint())) {
        while (text.endsWith(locale.zeroDigit()))
            text.chop(1);
        if (text.endsWith(locale.decimalPoint()))
            text.chop(locale.decimalPoint().size());
    }
    return text;
}

bool truthy(const QVariant &v)
{
    if (isWholeNumber(v) || v.typeId() == QMetaType::Bool)
        return v.toLongLong() != 0;
    // For text, anything but an empty value, "0", "false" or "no" counts as yes.
    const QString s = v.toString().trimmed().toLower();
    return !s.isEmpty() && s != QLatin1String("0") && s != QLatin1String("false") && s != QLatin1String("no");
}

} // namespace

QString reportDate(const QDate &date, const QLocale &locale)
{
    if (!date.isValid())
        return QString();
    QString pattern = locale.dateFormat(QLocale::ShortFormat);
    // Years are printed in full. The test comes first because replacing "yy" inside "yyyy" would
    // double it to eight letters.
    if (!pattern.contains(QLatin1String("yyyy")))
        pattern.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return locale.toString(date, pattern);
}

QString formatReportValue(const QVariant &value, const tmpl::Format &format, const QLocale &locale)
{
    using K = tmpl::Format::Kind;
    // A database NULL prints as nothing, even for YesNo, where it would otherwise give the text
    // for no.
    if (!value.isValid() || value.isNull())
        return QString();
    switch (format.kind) {
    case K::Text:
        return value.toString();
    case K::Money: {
        const std::optional<Money> m = Money::fromVariant(value);
        return m ? m->format(locale) : value.toString();
    }
    case K::Quantity: {
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        if (ok)
            return locale.toString(n);
        // Reached by text such as "2.5", which does not convert to a whole number.
        return plainNumber(value, 0, locale);
    }
    case K::Number:
        return plainNumber(value, format.decimals, locale);
    case K::Date: {
        const QDate d = dateOf(value);
        if (!d.isValid())
            return value.toString();
        return format.pattern.isEmpty() ? reportDate(d, locale) : locale.toString(d, format.pattern);
    }
    case K::YesNo:
        return truthy(value) ? format.yes : format.no;
    case K::TransactionType:
        switch (value.toInt()) {
        case 1: return QStringLiteral("Invoice");
        case -1: return QStringLiteral("Credit Note");
        case 0: return QStringLiteral("Purchase Order");
        default: return value.toString();
        }
    // Leaves the switch for the choice by type below.
    case K::Default:
        break;
    }
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        return reportDate(dateOf(value), locale);
    // Floating-point values drop trailing zeros; other types print as Qt converts them.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return plainNumber(value, -1, locale);
    return value.toString();
}

} // namespace mercanta
