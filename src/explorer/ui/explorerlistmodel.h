#pragma once

#include <QIcon>
#include <QList>
#include <functional>

#include "explorer/itemlistmodel.h"

namespace mercanta {

// The item list model with pictures: each row's picture key becomes an icon
// from the window's image lists. Cut rows show dimmed, the drop target in
// the highlight colours.
class ExplorerListModel : public ItemListModel
{
    Q_OBJECT
public:
    using PictureSource = std::function<QIcon(const QString &key)>;

    explicit ExplorerListModel(QObject *parent = nullptr);
    void setPictureSource(PictureSource source);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    QVariant picture(int index) const override;

private:
    PictureSource m_source;
    mutable QList<QIcon> m_icons; // per picture key of the current contents
};

} // namespace mercanta
