#pragma once

#include <QString>

#include <functional>

class QAbstractItemModel;
class QMenu;
class QWidget;

namespace mercanta {

struct Session;

namespace csvui {

// Adds "Import" (with "Products..." and "Recipients...") and "Export..."
// to a File menu. Export writes the list the window shows, as shown.
void addFileEntries(QMenu *menu, QWidget *owner, Session &session,
                    const std::function<const QAbstractItemModel *()> &shownList);

// Asks for a file and writes the list to it as CSV; tells the user when it fails.
void exportList(QWidget *owner, const QAbstractItemModel &list, const QString &title);

// Asks for a file and runs its import.
void importFile(QWidget *owner, Session &session, bool products);

} // namespace csvui
} // namespace mercanta
