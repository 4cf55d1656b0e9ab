#pragma once

#include <QDate>
#include <QStringList>
#include <optional>

class QTextStream;

namespace mercanta {

// "mercanta --report <name> [--from D --to D] [--type T --number N] --pdf <file>":
// a report written as PDF without any window.
struct ReportCommand {
    QString name;
    QString pdf;
    std::optional<QDate> from, to;
    QString type; // "1", "-1", "0"
    qint32 number = 0;
    QString error; // set when the arguments are wrong

    // Whether the arguments ask for a report (then no window opens).
    static bool requested(const QStringList &arguments);
    // The arguments after the program's name.
    static ReportCommand parse(const QStringList &arguments);
    static QString usage();

    // Runs it against the program directory's data source with the
    // company name in use; messages go to err. Returns the exit status.
    int run(const QString &programDir, const QString &companyName, QTextStream &err) const;
};

} // namespace mercanta
