#pragma once

#include <QSqlDatabase>
#include <QTableView>

namespace mercanta {

class LineItemsDelegate;
class LineItemsModel;

// The line grid: its editors, where the cursor goes after Enter, and how an
// open cell is handed to its line before the document is stored.
class LineItemsView : public QTableView
{
    Q_OBJECT
public:
    LineItemsView(QSqlDatabase db, LineItemsModel *model, QWidget *parent = nullptr);

    LineItemsModel *lineModel() const { return m_model; }
    // Whether the lines can be typed into; a processed document's cannot.
    void setEditable(bool editable);
    // Hands the text of the open cell, if any, to its line and closes the
    // cell; false when the line refused it (the refusal is announced by the model).
    bool commitOpenEditor();

protected:
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    LineItemsModel *m_model;
    LineItemsDelegate *m_delegate;
};

} // namespace mercanta
