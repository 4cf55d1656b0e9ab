#pragma once

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace mercanta {

// One column check box of the options dialog's Products page and its
// position box, as shown.
struct ColumnBox {
    bool ticked = false;
    QString position;
    bool operator==(const ColumnBox &) const = default;
};

// The Products page's column boxes over the PRODUCTS columns: box i stands
// for column i, and the last ten columns are not offered. The letters of a
// column specification name columns by position ("A" the first).
class ColumnChoice
{
public:
    static constexpr int MaxBoxes = 14;
    static constexpr int Unoffered = 10;

    explicit ColumnChoice(const QStringList &tableColumns = {});

    int columnCount() const { return int(m_columns.size()); }
    int boxCount() const { return m_boxCount; }
    QString caption(int box) const { return m_columns.value(box); }
    // The "Code" box: always ticked. -1 when the table has no such column.
    int codeBox() const { return m_codeBox; }

    // The letters a column specification stands for: those naming no column
    // and repeats dropped; the empty one stands for every column in table order.
    QString inUse(const QString &letters) const;
    // Boxes showing a column specification: a box is ticked when its column is
    // listed, with its place in the list as position.
    QList<ColumnBox> boxesFor(const QString &letters) const;

    struct Composed {
        QString letters;
        int badBox = -1; // a ticked box whose position is not 1..99
        bool ok() const { return badBox < 0; }
    };
    // The ticked columns by position (unnumbered ones after, in box order),
    // then base's letters for columns beyond the boxes, in base's order.
    Composed compose(const QList<ColumnBox> &boxes, const QString &base) const;

    // A position box's text as a whole number 1..99; nullopt when empty or not one.
    static std::optional<int> parsePosition(const QString &text);
    static QChar letter(int column) { return QChar(u'A' + column); }
    static QString positionMessage(const QString &column);

private:
    QStringList m_columns;
    int m_boxCount = 0;
    int m_codeBox = -1;
};

struct ProductCategory {
    QString description;
    QString id;
};

// The column specifications the Products page edits, one per product
// category. A category's column specification in use is its "Columns" setting,
// defaulting to its LISTVIEW text; only categories the user changed are stored.
class CategoryColumns
{
public:
    CategoryColumns(const QSqlDatabase &db, const QStringList &tableColumns);

    const ColumnChoice &choice() const { return m_choice; }
    // The drop-down's entries, ordered by description.
    bool loadCategories(QString *error = nullptr);
    const QList<ProductCategory> &categories() const { return m_categories; }

    // What to show for a category: the user's pending boxes, or its
    // column specification in use.
    QList<ColumnBox> show(int category);
    // The category's LISTVIEW text; counts as a change.
    QList<ColumnBox> defaults(int category);
    // The user changed the boxes of a category.
    void edit(int category, const QList<ColumnBox> &boxes);
    bool isChanged(int category) const;

    struct Problem {
        int category = -1;
        int box = -1;
    };
    // The first changed category with a position that is not 1..99.
    std::optional<Problem> check() const;
    // Writes the changed categories' column specifications; false when one is refused.
    bool store() const;
    // The column specification a changed category would be stored with.
    std::optional<QString> composed(int category) const;

    static QString columnsInUse(const QString &id, const QString &listView);
    QString listView(int category) const;

private:
    struct Pending {
        QString base; // the column specification the boxes came from
        QList<ColumnBox> boxes;
        bool changed = false;
    };

    QSqlDatabase m_db;
    ColumnChoice m_choice;
    QList<ProductCategory> m_categories;
    QHash<int, Pending> m_pending;
};

} // namespace mercanta
