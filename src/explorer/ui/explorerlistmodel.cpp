#include "explorer/ui/explorerlistmodel.h"

namespace mercanta {

ExplorerListModel::ExplorerListModel(QObject *parent) : ItemListModel(parent)
{
    connect(this, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_icons.clear(); });
}

void ExplorerListModel::setPictureSource(PictureSource source)
{
    beginResetModel();
    m_source = std::move(source);
    endResetModel();
}

QVariant ExplorerListModel::picture(int index) const
{
    if (!m_source || index < 0 || index >= pictureKeys().size())
        return {};
    if (m_icons.isEmpty()) {
        for (const QString &key : pictureKeys())
            m_icons.append(m_source(key));
    }
    return m_icons.at(index);
}

} // namespace mercanta
