#include "explorer/ui/nodelisting.h"

#include "common/programinfo.h"
#include "common/session.h"
#include "common/settings.h"
#include "common/storedcolumns.h"
#include "explorer/categorynodes.h"
#include "explorer/itemlisting.h"
#include "explorer/ui/explorerlistmodel.h"
#include "explorer/ui/itemlistview.h"

#include <QMessageBox>

namespace mercanta {

NodeListing::NodeListing(Session &session, ExplorerListModel *model, ItemListView *view, QWidget *window)
    : m_session(session), m_model(model), m_view(view), m_window(window)
{
}

void NodeListing::storeColumnOrder()
{
    if (m_shownKey.isEmpty())
        return;
    // A category's column specification is stored only when the user moved its
    // columns: otherwise one written meanwhile (by the options dialog)
    // would be overwritten with the old order.
    if (!CategoryNodes::isCategoryKey(m_shownKey)) {
        settings::Columns.write(m_shownKey, QString());
        return;
    }
    const QString keys = m_view->columnKeysInViewOrder().join(QString());
    if ((m_view->columnsReordered() || m_view->columnsResized()) && !keys.isEmpty()) {
        StoredColumns stored;
        stored.letters = keys;
        const QHash<QString, int> widths = m_view->userColumnWidths();
        for (auto it = widths.begin(); it != widths.end(); ++it) {
            if (it.key().size() == 1)
                stored.widths.insert(it.key().front(), it.value());
        }
        settings::Columns.write(m_shownKey, stored.text());
        m_view->columnOrderStored(); // a later change elsewhere is not overwritten
    }
}

void NodeListing::clear()
{
    storeColumnOrder();
    m_model->clear();
    m_source = {};
}

void NodeListing::forget()
{
    m_model->clear();
    m_source = {};
    m_shownKey.clear();
}

void NodeListing::load(const QString &text, ItemListing &&listing)
{
    m_source = {};
    if (!listing.ok()) {
        m_model->clear();
        QMessageBox::warning(m_window, QString::fromLatin1(ProgramInfo::title),
                             QStringLiteral("The items of \"%1\" could not be listed.\n\n%2").arg(text, listing.error));
        return;
    }
    m_source = listing.source;
    m_model->setContents(std::move(listing.contents));
}

void NodeListing::listMaster(const QString &letter, const QString &text)
{
    load(text, ItemListings::master(m_session.db(), letter));
}

void NodeListing::listCategory(const QString &id, const QString &text)
{
    ItemListing listing = ItemListings::category(m_session.db(), id, settings::Columns.read(id));
    // From now on the category keeps the columns it was listed with, also
    // when its database default changes.
    if (listing.ok())
        settings::Columns.write(id, listing.columnSpec);
    load(text, std::move(listing));
}

void NodeListing::listReports()
{
    m_source = {};
    m_model->setContents(ItemListings::reports().contents);
}

bool NodeListing::rereadRows(const QList<qint64> &codes)
{
    if (!m_source.ok() || m_source.key != m_shownKey)
        return false;
    if (codes.isEmpty())
        return true;
    const ItemListing fresh = ItemListings::rows(m_session.db(), m_source, codes);
    // A failed read is left to the listing, which says so.
    return fresh.ok() && m_model->updateRows(codes, fresh.contents) == ItemListModel::RowsUpdate::Done;
}

} // namespace mercanta
