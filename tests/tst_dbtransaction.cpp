#include "data/datasource.h"
#include "data/dataevents.h"
#include "data/datasql.h"
#include "data/dbtransaction.h"
#include "data/money.h"
#include "data/sqlrefusal.h"
#include "support/sqlhelpers.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using namespace mercanta;
using mercanta::test::TestEnv;
using mercanta::test::exec;
using mercanta::test::scalar;

namespace {

int productCount(QSqlDatabase db)
{
    return scalar(db, QStringLiteral("SELECT COUNT(*) FROM PRODUCTS")).toInt();
}

bool insertProduct(QSqlDatabase db, int code, const QString &category = QStringLiteral("AA"))
{
    return exec(db, QStringLiteral("INSERT INTO PRODUCTS (Code, Category, Description) VALUES (%1, '%2', 'x')")
                        .arg(code)
                        .arg(category));
}

DataChanges changesOf(const QSignalSpy &spy, int i)
{
    return spy.at(i).at(0).value<DataChanges>();
}

// What another writer runs to take the write lock, as DbTransaction does.
bool takeWriteLock(QSqlDatabase db)
{
    for (const QString &statement : datasql::beginWrite(DataSource::backendOf(db))) {
        if (!exec(db, statement))
            return false;
    }
    return true;
}

// Inside an open transaction: a reference check that waits for the COMMIT,
// then a row that fails it.
bool breakAReferenceAtCommit(QSqlDatabase db)
{
    if (DataSource::backendOf(db) == Backend::File)
        return exec(db, QStringLiteral("PRAGMA defer_foreign_keys = ON"))
               && insertProduct(db, 2, QStringLiteral("ZZ")); // no such category: refused at COMMIT
    // The server checks its own references at once; a deferred one is made
    // for the test.
    return exec(db, QStringLiteral("CREATE TABLE LATECHECK (Code INTEGER REFERENCES PRODUCTS (Code) "
                                   "DEFERRABLE INITIALLY DEFERRED)"))
           && exec(db, QStringLiteral("INSERT INTO LATECHECK (Code) VALUES (2)"));
}

} // namespace

class tst_DbTransaction : public QObject
{
    Q_OBJECT
    QString m_dir;
    QSqlDatabase m_db;

private slots:
    void init()
    {
        m_dir = TestEnv::newProgramDir();
        const auto out = DataSource::openMain(m_dir);
        QCOMPARE(out.status, DataSource::Status::Ok);
        m_db = out.connection;
    }
    void cleanup()
    {
        m_db = QSqlDatabase();
        DataSource::closeAll();
    }

    void commitStoresAndAnnouncesOnce()
    {
        DataEvents events;
        QSignalSpy spy(&events, &DataEvents::changed);
        {
            DbTransaction t(m_db, &events);
            QVERIFY(t.isActive());
            QVERIFY(insertProduct(m_db, 1));
            t.changed(QStringLiteral("PRODUCTS"), DataChange::Kind::Inserted, {1});
            QCOMPARE(spy.count(), 0); // nothing is told before the commit
            QVERIFY(t.commit());
            QVERIFY(!t.isActive());
            QVERIFY(!t.commit()); // a second commit does nothing
        }
        QCOMPARE(productCount(m_db), 1);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(changesOf(spy, 0), (DataChanges{{"PRODUCTS", DataChange::Kind::Inserted, {1}}}));
        QVERIFY(touchesTable(changesOf(spy, 0), QStringLiteral("Products")));
        QVERIFY(!touchesTable(changesOf(spy, 0), QStringLiteral("RECIPIENTS")));
    }

    void leavingWithoutCommitRollsBack_data()
    {
        QTest::addColumn<bool>("explicitRollback");
        QTest::newRow("destructor") << false;
        QTest::newRow("rollback()") << true;
    }
    void leavingWithoutCommitRollsBack()
    {
        QFETCH(bool, explicitRollback);
        DataEvents events;
        QSignalSpy spy(&events, &DataEvents::changed);
        {
            DbTransaction t(m_db, &events);
            QVERIFY(insertProduct(m_db, 1));
            t.changed(QStringLiteral("PRODUCTS"), DataChange::Kind::Inserted, {1});
            if (explicitRollback) {
                t.rollback();
                QVERIFY(!t.isActive());
                QVERIFY(!t.commit());
            }
        }
        QCOMPARE(productCount(m_db), 0);
        QCOMPARE(spy.count(), 0);
        // The connection is outside any transaction: a plain statement sticks.
        QVERIFY(insertProduct(m_db, 2));
        DataSource::closeAll();
        m_db = DataSource::openMain(m_dir).connection;
        QCOMPARE(productCount(m_db), 1);
    }

    // A COMMIT the database refuses (a deferred reference check here; a full
    // disk or an I/O error alike) must not leave the connection inside the
    // transaction: the next save would otherwise run in it and be lost or
    // reported wrongly.
    void failedCommitLeavesTheConnectionClean()
    {
        DataEvents events;
        QSignalSpy spy(&events, &DataEvents::changed);
        {
            DbTransaction t(m_db, &events);
            QVERIFY(insertProduct(m_db, 1));
            QVERIFY(breakAReferenceAtCommit(m_db));
            t.changed(QStringLiteral("PRODUCTS"), DataChange::Kind::Inserted, {1, 2});
            QVERIFY(!t.commit());
            QVERIFY(!t.isActive());
            QVERIFY2(t.lastError().databaseText().contains(QStringLiteral("FOREIGN KEY"), Qt::CaseInsensitive),
                     qPrintable(t.lastError().text()));
            QVERIFY(!t.isBusy());
        }
        QCOMPARE(spy.count(), 0);
        QCOMPARE(productCount(m_db), 0);
        {
            DbTransaction again(m_db, &events);
            QVERIFY2(again.isActive(), qPrintable(again.lastError().text()));
            QVERIFY(insertProduct(m_db, 3));
            again.changed(QStringLiteral("PRODUCTS"), DataChange::Kind::Inserted, {3});
            QVERIFY(again.commit());
        }
        QCOMPARE(spy.count(), 1);
        // Stored for good: another connection sees it.
        QSqlError error;
        QSqlDatabase other = DataSource::openPrivateConnection(m_dir, &error);
        QVERIFY2(other.isOpen(), qPrintable(error.text()));
        QCOMPARE(scalar(other, QStringLiteral("SELECT COUNT(*) FROM PRODUCTS WHERE Code = 3")).toInt(), 1);
        QCOMPARE(productCount(other), 1);
    }

    void nestedTransactionsAreSavepoints_data()
    {
        QTest::addColumn<bool>("innerCommits");
        QTest::addColumn<bool>("outerCommits");
        QTest::addColumn<int>("stored");    // products stored in the end
        QTest::addColumn<int>("announced"); // keys told after the outer commit
        QTest::newRow("both commit") << true << true << 2 << 2;
        QTest::newRow("inner undone") << false << true << 1 << 1;
        QTest::newRow("outer undone") << true << false << 0 << 0;
    }
    void nestedTransactionsAreSavepoints()
    {
        QFETCH(bool, innerCommits);
        QFETCH(bool, outerCommits);
        QFETCH(int, stored);
        QFETCH(int, announced);
        DataEvents events;
        QSignalSpy spy(&events, &DataEvents::changed);
        {
            DbTransaction outer(m_db, &events);
            QVERIFY(insertProduct(m_db, 1));
            outer.changed(QStringLiteral("PRODUCTS"), DataChange::Kind::Inserted, {1});
            {
                DbTransaction inner(m_db, &events);
                QVERIFY(inner.isNested());
                QVERIFY2(inner.isActive(), qPrintable(inner.lastError().text()));
                QVERIFY(insertProduct(m_db, 2));
                inner.changed(QStringLiteral("PRODUCTS"), DataChange::Kind::Inserted, {2});
                if (innerCommits)
                    QVERIFY(inner.commit());
            }
            QCOMPARE(spy.count(), 0); // the inner commit tells nothing yet
            QVERIFY(outer.isActive());
            if (outerCommits)
                QVERIFY(outer.commit());
        }
        QCOMPARE(productCount(m_db), stored);
        int keys = 0;
        for (int i = 0; i < spy.count(); ++i) {
            for (const DataChange &c : changesOf(spy, i))
                keys += int(c.keys.size());
        }
        QCOMPARE(spy.count(), announced > 0 ? 1 : 0);
        QCOMPARE(keys, announced);
        // A later transaction on the connection is an outer one again.
        DbTransaction later(m_db, &events);
        QVERIFY(!later.isNested());
        QVERIFY(later.isActive());
    }

    // Another connection holding the write lock: the transaction waits a few
    // seconds, never the old five minutes, says the database is busy, and
    // the connection begins normally once the lock is gone.
    void anOutsideWriteLockIsReportedBusy()
    {
        QSqlError error;
        QSqlDatabase holder = DataSource::openPrivateConnection(m_dir, &error);
        QVERIFY2(holder.isOpen(), qPrintable(error.text()));
        QVERIFY(takeWriteLock(holder));
        QVERIFY(exec(holder, QStringLiteral("UPDATE CATEGORIES SET Description = 'outside' WHERE ID = 'AA'")));
        DataEvents events;
        QSignalSpy spy(&events, &DataEvents::changed);
        QElapsedTimer waited;
        waited.start();
        {
            DbTransaction t(m_db, &events);
            QVERIFY(!t.isActive());
            QVERIFY(t.isBusy());
            QVERIFY(!t.commit());
        }
        QVERIFY2(waited.elapsed() < 30000, qPrintable(QString::number(waited.elapsed())));
        // Reading goes on beside the writer.
        QCOMPARE(scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM CATEGORIES")).toInt(), 18);
        QVERIFY(exec(holder, QStringLiteral("COMMIT")));
        {
            DbTransaction t(m_db, &events);
            QVERIFY2(t.isActive(), qPrintable(t.lastError().text()));
            QVERIFY(insertProduct(m_db, 1));
            QVERIFY(t.commit());
        }
        QCOMPARE(productCount(holder), 1);
        QCOMPARE(spy.count(), 0); // nothing was recorded, so nothing is told
    }

    // The lock is taken when the transaction begins, not at its first write:
    // what it reads cannot change before it writes. Another writer cannot
    // begin meanwhile; on the file not even a bare statement can write.
    void theWriteLockIsTakenAtTheStart()
    {
        DbTransaction t(m_db, nullptr);
        QVERIFY(t.isActive());
        QSqlError error;
        QSqlDatabase other = DataSource::openPrivateConnection(m_dir, &error);
        QVERIFY2(other.isOpen(), qPrintable(error.text()));
        {
            DbTransaction second(other, nullptr);
            QVERIFY(!second.isActive());
            QVERIFY2(second.isBusy(), qPrintable(second.lastError().text()));
        }
        QSqlQuery q(other);
        if (!DataSource::isServer()) {
            QVERIFY(!q.exec(QStringLiteral("INSERT INTO PRODUCTS (Code, Category) VALUES (9, 'AA')")));
            QVERIFY(sql::isBusy(q.lastError()));
        }
        t.rollback();
        {
            DbTransaction second(other, nullptr);
            QVERIFY2(second.isActive(), qPrintable(second.lastError().text()));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO PRODUCTS (Code, Category) VALUES (9, 'AA')")));
            QVERIFY(second.commit());
        }
        QCOMPARE(scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM PRODUCTS WHERE Code = 9")).toInt(), 1);
    }

    // Amounts come back from the database exactly as stored, on the main
    // connection and on a private one: never through a double. The file's
    // column keeps amounts up to the largest a document may hold; the
    // server's keeps all nineteen digits.
    void amountsReadBackExactly_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::newRow("smallest") << QStringLiteral("0.0001");
        QTest::newRow("negative") << QStringLiteral("-0.0001");
        QTest::newRow("largest stored") << Money::largestStored().toSqlText();
        QTest::newRow("cents") << QStringLiteral("1234567.8900");
        if (DataSource::isServer()) {
            QTest::newRow("fourteen digits") << QStringLiteral("12345678901234.5678");
            QTest::newRow("fourteen digits, negative") << QStringLiteral("-45678901234567.8901");
        }
    }
    void amountsReadBackExactly()
    {
        QFETCH(QString, amount);
        const auto money = Money::parse(amount);
        QVERIFY(money);
        {
            DbTransaction t(m_db, nullptr);
            QSqlQuery q(m_db);
            QVERIFY(q.prepare(QStringLiteral("INSERT INTO PRODUCTS (Code, Category, SRP, CDP) VALUES (7, 'AA', ?, ?)")));
            q.addBindValue(money->toSqlText()); // bound as the program binds amounts
            q.addBindValue(money->toSqlText());
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            QVERIFY(t.commit());
        }
        QSqlError error;
        QSqlDatabase other = DataSource::openPrivateConnection(m_dir, &error);
        QVERIFY2(other.isOpen(), qPrintable(error.text()));
        for (QSqlDatabase db : {m_db, other}) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            QVERIFY(q.exec(QStringLiteral("SELECT SRP, CDP, SRP + CDP FROM PRODUCTS WHERE Code = 7")));
            QVERIFY(q.next());
            QCOMPARE(Money::fromVariant(q.value(0)), money);
            QCOMPARE(Money::fromVariant(q.value(1))->toSqlText(), money->toSqlText());
            if (DataSource::isServer()) // the server's sum is exact too
                QCOMPARE(Money::fromVariant(q.value(2)), *money + *money);
        }
    }

    void aClosedConnectionDoesNotBegin()
    {
        QSqlDatabase closed;
        DbTransaction t(closed, nullptr);
        QVERIFY(!t.isActive());
        QVERIFY(t.lastError().isValid());
        QVERIFY(!t.commit());
    }
};

int main(int argc, char **argv)
{
    TestEnv::setUpProcess();
    QCoreApplication app(argc, argv);
    tst_DbTransaction tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_dbtransaction.moc"
