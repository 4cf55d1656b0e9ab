/*
 * Adds icons and row colours to the item list model. Picture keys become icons through the
 * supplied source and are cached in m_icons until the model resets. The data override sets colours
 * and decoration for the drop target and for ghosted rows, and leaves other roles to the base
 * class.
 */
#include "explorer/ui/explorerlistmodel.h"

#include <QApplication>
#include <QPalette>
#include <QPixmap>

namespace mercanta {

ExplorerListModel::ExplorerListModel(QObject *parent) : ItemListModel(parent)
{
    connect(this, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_icons.clear(); });
}

void ExplorerListModel::setPictureSource(PictureSource source)
{
    // The reset clears m_icons through the constructor's connection, so icons of the old source go
    // and views ask again.
    beginResetModel();
    m_source = std::move(source);
    endResetModel();
}

QVariant ExplorerListModel::picture(int index) const
{
    if (!m_source || index < 0 || index >= pictureKeys().size())
        return {};
    // The first request loads the icons for all keys, so positions in m_icons match those in
    // pictureKeys.
    if (m_icons.isEmpty()) {
        for (const QString &key : pictureKeys())
            m_icons.append(m_source(key));
    }
    return m_icons.at(index);
}

QVariant ExplorerListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const bool highlight = index.row() == dropHighlight();
    switch (role) {
    case Qt::ForegroundRole:
        // The drop target wins over ghosting: a row that is both takes the highlight colour.
        if (highlight)
            return QApplication::palette().brush(QPalette::HighlightedText);
        if (isGhosted(index.row()))
            return QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
        return {};
    case Qt::BackgroundRole:
        if (highlight)
            return QApplication::palette().brush(QPalette::Highlight);
        return {};
    case Qt::DecorationRole: {
        const QVariant v = ItemListModel::data(index, role);
        if (!isGhosted(index.row()) || !v.canConvert<QIcon>())
            return v;
        // The dimmed picture, in every size the views ask for.
        const QIcon normal = v.value<QIcon>();
        // The disabled rendering is stored for Selected mode too, so a ghosted row stays dimmed
        // while selected.
        QIcon dimmed;
        for (const int side : {16, 32}) {
            const QSize size(side, side);
            dimmed.addPixmap(normal.pixmap(size, QIcon::Disabled), QIcon::Normal);
            dimmed.addPixmap(normal.pixmap(size, QIcon::Disabled), QIcon::Selected);
        }
        return dimmed;
    }
    default: return ItemListModel::data(index, role);
    }
}

} // namespace mercanta
