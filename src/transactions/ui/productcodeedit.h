#pragma once

#include <QLineEdit>
#include <QSqlDatabase>

class QCompleter;

namespace mercanta {

class ProductSearchModel;

// The code cell's editor: typing lists the products whose code begins with
// the text (Alt+Down or F4 lists them at once); picking one puts its code in.
class ProductCodeEdit : public QLineEdit
{
    Q_OBJECT
public:
    ProductCodeEdit(QSqlDatabase db, QWidget *parent = nullptr);

    ProductSearchModel *searchModel() const { return m_model; }
    QCompleter *productCompleter() const { return m_completer; }
    // Shows the list for the current text.
    void dropDown();

signals:
    // A product was picked in the open list.
    void productChosen();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    ProductSearchModel *m_model;
    QCompleter *m_completer;
};

} // namespace mercanta
