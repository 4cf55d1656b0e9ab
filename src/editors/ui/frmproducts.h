#pragma once

#include "editors/productrecord.h"
#include "editors/ui/propertysheet.h"
#include "help/helpbook.h"

namespace mercanta {

// "Product Properties": one product of PRODUCTS on six tabs. One sheet may
// show several products in turn (a Properties command over a selection):
// call ShowProduct for each and stop at the first that returns true.
class frmProducts : public PropertySheet
{
    Q_OBJECT
public:
    frmProducts(Session &session, QWidget *owner);

    // Shows the product with this code modally; true when the user left
    // with Cancel. A code with no product tells the user so and gives false.
    bool ShowProduct(const QString &code);
    // Captures a new product, in this category when it is one (may be empty).
    void NewProduct(const QString &category);

protected:
    void afterSave() override;
    QString helpTopic() const override { return QString::fromLatin1(HelpTopic::ProductSheet); }
    void fieldLeft(QLineEdit *edit) override;

private:
    void loadPicture(const QString &categoryId);

    ProductRecord m_product;
    QWidget *m_monthlyUnits = nullptr; // on the Statistics tab
};

// One product's sheet, for callers with a single product.
bool ShowProduct(Session &session, QWidget *owner, const QString &code);
void NewProduct(Session &session, QWidget *owner, const QString &category);

} // namespace mercanta
