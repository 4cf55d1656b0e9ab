#include "app/companyname.h"

#include "common/settingsstore.h"

#include <QSqlQuery>

namespace mercanta {

namespace {
const QString Name = QStringLiteral("Company Name");
}

bool CompanyName::isStored()
{
    return SettingsStore::contains(QLatin1String(SettingsStore::Options), Name);
}

QString CompanyName::stored()
{
    return SettingsStore::read(QLatin1String(SettingsStore::Options), Name);
}

void CompanyName::store(const QString &name)
{
    SettingsStore::write(QLatin1String(SettingsStore::Options), Name, name);
}

QString CompanyName::promptText()
{
    return QStringLiteral("Please enter the name of your business. It appears on your documents and reports.");
}

bool CompanyName::hasSystemInfoRow(const QSqlDatabase &db, const QString &name)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ID FROM SYSTEMINFO WHERE CompanyName = ?"));
    q.addBindValue(name.isNull() ? QStringLiteral("") : name); // a null would bind as NULL
    return q.exec() && q.next();
}

} // namespace mercanta
