#pragma once

// What the product and recipient property-sheet tests share: a fresh program
// directory with the main connection open, a mark of stored rows, and the
// look-ups of a sheet's controls by their names.

#include "common/session.h"
#include "data/datasource.h"
#include "support/testenv.h"

#include <QComboBox>
#include <QDebug>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

namespace mercanta::test {

class SheetFixture
{
protected:
    QString m_dir;
    Session m_session;
    bool m_stored = false; // a row was announced as stored since openSession()

    QSqlDatabase db() const { return m_session.db(); }

    // Call once, from initTestCase(); `receiver` is the test object.
    void watchStores(QObject *receiver)
    {
        QObject::connect(&m_session.events, &DataEvents::changed, receiver, [this] { m_stored = true; });
    }

    // A new program directory, its main connection open, the session as a
    // fresh start leaves it; false when the database did not open.
    bool openSession()
    {
        m_dir = TestEnv::newProgramDir();
        const auto out = DataSource::openMain(m_dir);
        if (out.status != DataSource::Status::Ok) {
            qWarning() << out.message;
            return false;
        }
        m_session.companyName.clear();
        m_session.cut = CutList();
        m_stored = false;
        m_session.programDir = m_dir;
        return true;
    }
};

// A stored row as text, so that rows read before and after compare whole.
inline QStringList rowOf(QSqlDatabase db, const QString &table, int code)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QStringList out;
    if (!q.exec(QStringLiteral("SELECT * FROM %1 WHERE Code = %2").arg(table).arg(code)) || !q.next())
        return out;
    for (int i = 0; i < q.record().count(); ++i)
        out << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
    return out;
}

namespace sheet {

inline QLineEdit *edit(QWidget *sheet, const QString &column)
{
    return sheet->findChild<QLineEdit *>(QStringLiteral("txt") + column);
}

inline QPushButton *button(QWidget *sheet, const QString &name)
{
    return sheet->findChild<QPushButton *>(name);
}

inline QComboBox *categoryList(QWidget *sheet)
{
    return sheet->findChild<QComboBox *>(QStringLiteral("cmbCategory"));
}

inline QTabBar *tabs(QWidget *sheet)
{
    return sheet->findChild<QTabBar *>(QStringLiteral("tbsProperties"));
}

// Which of the named panels ("fra" + name) are enabled, in the order given.
inline QStringList enabledPanels(QWidget *sheet, const QStringList &panels)
{
    QStringList out;
    for (const QString &t : panels) {
        if (sheet->findChild<QWidget *>(QStringLiteral("fra") + t)->isEnabled())
            out << t;
    }
    return out;
}

inline QString focusName(QWidget *sheet)
{
    return sheet->focusWidget() ? sheet->focusWidget()->objectName() : QString();
}

} // namespace sheet
} // namespace mercanta::test
