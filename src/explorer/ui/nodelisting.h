#pragma once

#include "explorer/itemlisting.h"

#include <QList>
#include <QString>

class QWidget;

namespace mercanta {

struct Session;
class ExplorerListModel;
class ItemListView;

// What the item list shows: the node whose items it lists (kept by key:
// rebuilding the tree renumbers nodes, and another node must never pass for
// the one shown), its items read afresh from the database, and a category's
// columns as the user arranged them.
class NodeListing
{
public:
    // Messages go to window.
    NodeListing(Session &session, ExplorerListModel *model, ItemListView *view, QWidget *window);

    // The node whose items the list shows; empty before the first.
    const QString &shownKey() const { return m_shownKey; }
    void setShownKey(const QString &key) { m_shownKey = key; }

    // Stores the shown category's column order and widths if the user changed
    // them; a node that is no category keeps none.
    void storeColumnOrder();
    // Empties the list, its columns stored first.
    void clear();
    // Empties the list and shows no node, nothing stored: the node is gone.
    void forget();

    // The items of a master, of a category or the reports; what names the
    // node in a message is its text. A listing that fails leaves the list
    // empty and says so.
    void listMaster(const QString &letter, const QString &text);
    void listCategory(const QString &id, const QString &text);
    void listReports();

    // Reads these rows of the shown listing again and puts them in place.
    // False when that cannot be done and the node is to be listed afresh: a
    // row is new or moved, the reading failed, or nothing listed came from
    // the database.
    bool rereadRows(const QList<qint64> &codes);

private:
    void load(const QString &text, ItemListing &&listing);

    Session &m_session;
    ExplorerListModel *m_model;
    ItemListView *m_view;
    QWidget *m_window;
    QString m_shownKey;
    ListingSource m_source; // how the listed rows were read
};

} // namespace mercanta
