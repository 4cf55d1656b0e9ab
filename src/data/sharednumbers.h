#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace mercanta {

// Documents of one type that share a number, as the first release allowed:
// each later one (higher TrxID) gets the next free number of its type, above
// every number the type has, and keeps its old number in its reference, or in
// its remarks when the reference has no room for it.
class SharedNumbers
{
public:
    // Where the old number was written.
    enum class Kept { Reference, Remarks, Nowhere };
    struct Renumbered {
        qint64 trxId = 0;
        qint32 type = 0;
        qint64 oldNumber = 0;
        qint64 newNumber = 0;
        Kept kept = Kept::Nowhere;
    };

    // The longest reference or remark the document fields take.
    static constexpr int TextLimit = 50;

    // Renumbers on the caller's connection, inside its database transaction,
    // and raises each renumbered type's counter in every SYSTEMINFO row above
    // the type's new highest number. False, with the reason, when a statement
    // failed; the caller rolls back.
    static bool renumber(const QSqlDatabase &db, QList<Renumbered> *renumbered, QString *error);

    // "(was No. 3)", and the text with it appended when it fits the limit.
    static QString mark(qint64 oldNumber);
    static std::optional<QString> withMark(const QString &text, qint64 oldNumber);

    static QString typeName(qint32 type);
    // One line per document: "Invoice 3 is now invoice 9 (...)".
    static QString line(const Renumbered &r);
    // What the user is told after the upgrade; at most `listed` documents
    // are in `text`, all of them in `details` when there are more.
    struct Notice {
        QString text;
        QString details;
    };
    static Notice notice(const QList<Renumbered> &renumbered, const QString &backupPath, int listed = 20);
};

} // namespace mercanta
