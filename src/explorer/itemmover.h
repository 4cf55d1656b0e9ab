#pragma once

#include "explorer/itemcommands.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace mercanta {

struct CutList;
struct Session;

// Moves listed items between categories: through the session's cut list
// (cut, then paste), or at once (a drop's "Move Here"). Items go only into a
// category of their own kind; what the database leaves where it was comes
// back for the user to be told.
class ItemMover
{
public:
    explicit ItemMover(Session &session) : m_session(session) {}

    // Whether a category takes items of that kind.
    static bool takes(const QString &category, const QString &kind);

    const CutList &cutList() const;
    // Pasting waits for a category of the cut kind.
    void setPending(bool pending);

    // The cut list becomes the selected rows' items of that kind; codes holds
    // the code column's text of every listed row. Says for each row whether
    // it is cut now (a text that is no code is not).
    QList<bool> cut(const QString &kind, const QStringList &codes, const QList<int> &selectedRows);
    // The cut items go into the category, when it takes their kind; the cut
    // list is empty afterwards either way.
    QList<ItemCommands::MoveFailure> paste(const QString &category);
    // The items of those codes (texts that are no codes are passed over) go
    // into the category; nothing when it does not take their kind.
    QList<ItemCommands::MoveFailure> move(const QString &kind, const QString &category, const QStringList &codes);

private:
    QList<ItemCommands::MoveFailure> moveCodes(const QString &kind, const QString &category,
                                               const QList<qint32> &codes);

    Session &m_session;
};

} // namespace mercanta
