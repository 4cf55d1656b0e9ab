#pragma once

#include <QString>

#include <functional>

class QAbstractItemModel;
class QAction;
class QMenu;
class QWidget;

namespace mercanta {

struct Session;

namespace csvui {

// Puts "Import" (with "Products..." and "Recipients...") and "Export..."
// into a File menu before the given entry. Export writes the list the
// window shows, as shown.
void addFileEntries(QMenu *menu, QAction *before, QWidget *owner, Session &session,
                    const std::function<const QAbstractItemModel *()> &shownList);

// Asks for a file and writes the list to it as CSV; tells the user when it fails.
void exportList(QWidget *owner, const QAbstractItemModel &list, const QString &title);

// Asks for a file and runs its import.
void importFile(QWidget *owner, Session &session, bool products);

} // namespace csvui
} // namespace mercanta
