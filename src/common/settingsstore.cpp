#include "common/settingsstore.h"

#include <QSettings>
#include <cmath>
#include <optional>

namespace mercanta {

namespace {

QSettings newStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Ledgrove"),
                     QStringLiteral("Mercanta"));
}

// The open batch: its depth and the one store its writes go to. Reads go to
// it as well while it is open: a second store of the same file writes out
// every pending value as soon as it is made.
int batchDepth = 0;
bool batchChanged = false;
std::optional<QSettings> batchStore;

// A look at the store: the open batch's, or one made for it.
template <typename Look>
auto withStore(Look &&look)
{
    if (batchStore)
        return look(*batchStore);
    QSettings s = newStore();
    return look(s);
}

QString key(const QString &section, const QString &name)
{
    return section + QLatin1Char('/') + name;
}

// Stores one change: at once, or into the open batch.
template <typename Change>
bool change(Change &&apply)
{
    if (batchStore) {
        apply(*batchStore);
        batchChanged = true;
        return batchStore->status() == QSettings::NoError;
    }
    QSettings s = newStore();
    apply(s);
    s.sync();
    return s.status() == QSettings::NoError;
}

} // namespace

SettingsStore::Batch::Batch()
{
    if (batchDepth++ == 0) {
        batchChanged = false;
        batchStore.emplace(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Ledgrove"),
                           QStringLiteral("Mercanta"));
    }
}

SettingsStore::Batch::~Batch()
{
    if (--batchDepth == 0) {
        if (batchChanged)
            batchStore->sync();
        batchStore.reset();
    }
}

std::optional<QString> SettingsStore::find(const QString &section, const QString &name)
{
    const QVariant v = withStore([&](QSettings &s) { return s.value(key(section, name)); });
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
    return withStore([&](QSettings &s) { return s.contains(key(section, name)); });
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
    // A value the store already holds is not written again: replacing the
    // file waits for the disk, and closing the main window stores its
    // placement whether or not it moved.
    const QVariant held = withStore([&](QSettings &s) { return s.value(key(section, name)); });
    const bool same = held.typeId() == QMetaType::QString && held.toString() == text;
    const bool stored = same || change([&](QSettings &s) { s.setValue(key(section, name), text); });
    emit notifier()->changed(section, name);
    return stored;
}

void SettingsStore::remove(const QString &section, const QString &name)
{
    change([&](QSettings &s) { s.remove(key(section, name)); });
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
    return withStore([](QSettings &s) { return s.fileName(); });
}

} // namespace mercanta
