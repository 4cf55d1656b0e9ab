/*
 * Runs a modal sheet for one product, either loaded by its code or newly started. Both paths set
 * the mode, prepare the record, then fill the categories, fields, header, picture and chart before
 * the sheet opens. While it is open, the overridden hooks keep the header, picture and worked-out
 * figure current.
 */
#include "editors/ui/frmproducts.h"

#include "common/session.h"
#include "common/ui/pictures.h"

#include "editors/ui/monthlyunitschart.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QLineEdit>

namespace mercanta {

// The base is initialised before m_product exists, so its constructor may only bind to the record,
// not use it. build() runs in the body, when the record is ready.
frmProducts::frmProducts(Session &session, QWidget *owner)
    : PropertySheet(session, owner, m_product, QStringLiteral("Product Properties")),
      m_product(session.db(), locale())
{
    setObjectName(QStringLiteral("frmProducts"));
    build();
    // Under the Statistics fields, above the panel's closing stretch.
    if (auto *panel = findChild<QWidget *>(QStringLiteral("fraStatistics"))) {
        if (auto *column = qobject_cast<QVBoxLayout *>(panel->layout())) {
            // With five layout items the index is 4, which puts the chart before the last one.
            // Without the panel or its column layout the pointer stays null, hence the later
            // checks.
            m_monthlyUnits = newMonthlyUnitsChart(panel);
            column->insertWidget(column->count() - 1, m_monthlyUnits, 1);
        }
    }
    // Worked out, never typed: clicked into to copy it, passed over by Tab.
    field(QStringLiteral("Available"))->setReadOnly(true);
    field(QStringLiteral("Available"))->setFocusPolicy(Qt::ClickFocus);
}

// A missing product gives false, just like a sheet not cancelled, so a caller's loop moves on to
// the next code.
bool frmProducts::ShowProduct(const QString &code)
{
    m_newMode = false;
    if (!m_product.load(code)) {
        showMessage(m_product.missingMessage());
        return false;
    }
    loadPicture(m_product.categoryId());
    fillCategories(m_product.categoryId());
    fillFields();
    header()->setText(field(QStringLiteral("Description"))->text());
    if (m_monthlyUnits)
        showMonthlyUnits(m_monthlyUnits, m_session.db(), code.toInt(), QDate::currentDate());
    showModally();
    return m_cancelled;
}

void frmProducts::NewProduct(const QString &category)
{
    m_newMode = true;
    m_product.startNew();
    fillCategories(category);
    fillFields();
    // Read back from the filled list, since the category passed in may be empty.
    header()->setText(ProductRecord::headerForNew(currentCategory()));
    loadPicture(category);
    if (m_monthlyUnits)
        showMonthlyUnits(m_monthlyUnits, m_session.db(), 0, QDate::currentDate());
    showModally();
}

void frmProducts::afterSave()
{
    loadPicture(m_product.categoryId());
    header()->setText(field(QStringLiteral("Description"))->text());
    // Worked out from the figures just stored.
    field(QStringLiteral("Available"))->setText(m_product.texts().value(QStringLiteral("Available")));
}

void frmProducts::fieldLeft(QLineEdit *edit)
{
    if (edit == field(QStringLiteral("Description")))
        header()->setText(edit->text());
}

void frmProducts::loadPicture(const QString &categoryId)
{
    // Another category gives a null icon, which clears the picture left by the product shown
    // before.
    const QIcon icon = ProductRecord::isProductCategory(categoryId) ? picture(categoryId) : QIcon();
    headerPicture()->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(headerPicture()->size()));
}

bool ShowProduct(Session &session, QWidget *owner, const QString &code)
{
    frmProducts sheet(session, owner);
    return sheet.ShowProduct(code);
}

void NewProduct(Session &session, QWidget *owner, const QString &category)
{
    frmProducts sheet(session, owner);
    sheet.NewProduct(category);
}

} // namespace mercanta
