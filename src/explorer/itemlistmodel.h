#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

#include "explorer/listcolumns.h"

namespace mercanta {

// One list column's cells as read, packed into one buffer: a hundred
// thousand rows cost a few allocations instead of one string per cell.
class PackedTexts
{
public:
    void append(QStringView text);
    QString &buffer() { return m_chars; }
    void endCell() { m_ends.append(quint32(m_chars.size())); } // after appending to buffer()
    int size() const { return int(m_ends.size()); }
    QStringView at(int i) const;
    void reserve(int cells) { m_ends.reserve(cells); }
    void replace(int i, QStringView text);
    void remove(int i);

private:
    QString m_chars;
    QList<quint32> m_ends;
};

// What the item list shows: headers, each row's cells, each row's picture.
struct ItemListContents {
    QList<ListColumn> columns;
    QList<PackedTexts> cells; // one per column
    QStringList pictureKeys;  // distinct picture keys
    QList<quint16> pictures;  // per row, an index into pictureKeys
    QList<qint64> keys;       // per row, the item's code; none for the reports
    int rows = 0;

    void setColumns(const QList<ListColumn> &headers);
    int pictureIndex(const QString &key); // adds the key when new
};

// The explorer's item list. Cells keep the database's text and are
// formatted when shown, so filling costs no formatting of rows never seen.
class ItemListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role {
        KeyRole = Qt::UserRole + 1, // header: the column's letter in the column specification
        WidthRole,                  // header: width in twips
        UserWidthRole,              // header: the width is the user's own (kept as it is)
        SampleRole,                 // header: the widest value the column usually shows
        PictureKeyRole,             // cell: the row's picture key
        GhostedRole,                // cell: the row was cut and waits to be pasted (shown dimmed)
        DropHighlightRole,          // cell: the row is the target of a drag
    };

    explicit ItemListModel(QObject *parent = nullptr);

    void setContents(ItemListContents &&contents);
    void clear();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // What updateRows did with rows read again after a change.
    enum class RowsUpdate {
        Done,          // the rows were changed in place or taken out
        NeedsRelisting // a row is new to the list or moved within its order
    };
    // Rows read afresh for the asked keys, their cells in the list's columns: a listed
    // key that came back updates its row (dataChanged), one that did not is
    // taken out. A key that came back but is not listed, or whose row now
    // belongs elsewhere in the order (another category in a master's list),
    // changes nothing: the list is to be read again.
    RowsUpdate updateRows(const QList<qint64> &asked, const ItemListContents &fresh);

    // The row of the item with this code; -1 when not listed.
    int rowOfKey(qint64 key) const;
    std::optional<qint64> key(int row) const;

    const QList<ListColumn> &columns() const { return m_contents.columns; }
    // The shown text of a cell; column 0 is the item text.
    QString text(int row, int column) const;
    QString pictureKey(int row) const;

    // Marks that live on the rows until the list is next filled.
    void setGhosted(int row, bool ghosted);
    bool isGhosted(int row) const;
    void setDropHighlight(int row); // -1: none
    int dropHighlight() const { return m_dropHighlight; }

protected:
    // The picture of pictureKeys()[index]; the widget side supplies icons.
    virtual QVariant picture(int index) const;
    const QStringList &pictureKeys() const { return m_contents.pictureKeys; }

private:
    void rowChanged(int row);
    void removeRow(int row);

    ItemListContents m_contents;
    QLocale m_locale;
    QList<bool> m_ghosted; // per row once any row was marked
    int m_dropHighlight = -1;
    // Built on the first look-up: listing stays as fast as it was.
    mutable QHash<qint64, int> m_rowOfKey;
    mutable bool m_rowOfKeyBuilt = false;
};

} // namespace mercanta
