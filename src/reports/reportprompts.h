#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace mercanta {

// The answers the report runner asks for, read as it reads them.
namespace ReportPrompts {

QString typePrompt();   // "What type of transaction ...", a line feed, "(I = Invoice, ...)"
QString numberPrompt(); // "Please enter the transaction number you wish to view."
QString invalidTypeMessage(); // "Invalid transaction type entered."

// "I", "C", "O" in either case give "1", "-1", "0"; anything else, an empty
// answer included, gives the empty text.
QString typeFromAnswer(const QString &answer);

// A number, a fraction rounded to the nearest whole number with halves to
// even; nullopt with a message when the answer is no number or too large.
std::optional<qint32> numberFromAnswer(const QString &answer, QString *error);

// The type code as a number: "1", "-1", "0" only.
std::optional<qint32> typeCode(const QString &type);

// The period reports' default: the first day of this month to today.
std::pair<QDate, QDate> defaultPeriod(const QDate &today);

} // namespace ReportPrompts
} // namespace mercanta
