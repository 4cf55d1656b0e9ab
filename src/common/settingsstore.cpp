#include "common/settingsstore.h"

#include <QSettings>
#include <cmath>

namespace mercanta {

namespace {

QSettings store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Ledgrove"),
                     QStringLiteral("Mercanta"));
}

QString key(const QString &section, const QString &name)
{
    return section + QLatin1Char('/') + name;
}

} // namespace

std::optional<QString> SettingsStore::find(const QString &section, const QString &name)
{
    const QVariant v = store().value(key(section, name));
    // Values written by other tools in a non-text form count as absent.
    if (!v.isValid() || v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

QString SettingsStore::read(const QString &section, const QString &name, const QString &defaultValue)
{
    return find(section, name).value_or(defaultValue);
}

bool SettingsStore::contains(const QString &section, const QString &name)
{
    return store().contains(key(section, name));
}

bool SettingsStore::write(const QString &section, const QString &name, const QVariant &value)
{
    QString text;
    switch (value.typeId()) {
    case QMetaType::Bool:
        text = value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        text = QString::number(value.toDouble(), 'g', 15);
        break;
    default:
        text = value.toString();
    }
    bool stored = false;
    {
        QSettings s = store();
        s.setValue(key(section, name), text);
        s.sync();
        stored = s.status() == QSettings::NoError;
    }
    emit notifier()->changed(section, name);
    return stored;
}

void SettingsStore::remove(const QString &section, const QString &name)
{
    {
        QSettings s = store();
        s.remove(key(section, name));
        s.sync();
    }
    emit notifier()->changed(section, name);
}

double SettingsStore::readNumber(const QString &section, const QString &name, double defaultValue)
{
    bool ok = false;
    const double d = read(section, name).trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? d : defaultValue;
}

bool SettingsStore::parseFlag(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    *ok = true;
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    const double d = t.toDouble(ok);
    return *ok && d != 0.0;
}

bool SettingsStore::readFlag(const QString &section, const QString &name, bool defaultValue)
{
    bool ok = false;
    const bool b = parseFlag(read(section, name), &ok);
    return ok ? b : defaultValue;
}

int SettingsStore::leadingInteger(const QString &text)
{
    const QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        ++i;
    const int digitsStart = i;
    while (i < t.size() && t[i].isDigit() && i - digitsStart < 9)
        ++i;
    if (i == digitsStart)
        return 0;
    return t.left(i).toInt();
}

SettingsNotifier *SettingsStore::notifier()
{
    static SettingsNotifier instance;
    return &instance;
}

QString SettingsStore::fileName()
{
    return store().fileName();
}

} // namespace mercanta
