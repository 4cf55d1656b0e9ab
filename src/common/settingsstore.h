#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

namespace mercanta {

// Tells the windows that keep a setting in hand when it is written or removed.
class SettingsNotifier : public QObject
{
    Q_OBJECT
signals:
    void changed(const QString &section, const QString &name);
};

// The per-user settings: text values under sections of the
// "Ledgrove/Mercanta" store. Reading never fails (the caller's default stands
// in for anything absent or not text); writing says whether it reached the file.
class SettingsStore
{
public:
    static constexpr const char *Settings = "Settings";
    static constexpr const char *Options = "Options";
    static constexpr const char *Columns = "Columns";
    static constexpr const char *SearchWizard = "SearchWizard";
    static constexpr const char *StatsWizard = "StatsWizard";
    static constexpr const char *TRXWizard = "TRXWizard";

    // The stored text, or the default when absent or stored as another type.
    static QString read(const QString &section, const QString &name, const QString &defaultValue = QString());
    static bool contains(const QString &section, const QString &name);
    // The stored text; nothing when absent or stored as another type.
    static std::optional<QString> find(const QString &section, const QString &name);

    // Stores text unchanged, bools as "True"/"False" and numbers as decimal text.
    static bool write(const QString &section, const QString &name, const QVariant &value);
    static void remove(const QString &section, const QString &name);

    // Typed readers on top of read(); a value that does not convert gives the default.
    static double readNumber(const QString &section, const QString &name, double defaultValue);
    static bool readFlag(const QString &section, const QString &name, bool defaultValue);

    // Flag text: "True" and any non-zero number are true, "False" and "0" false;
    // anything else is unknown (returns false through ok).
    static bool parseFlag(const QString &text, bool *ok);
    // Leading digits of the text (with an optional sign); non-numeric text is 0.
    static int leadingInteger(const QString &text);

    static QString fileName();

    // Emits after every write() and remove().
    static SettingsNotifier *notifier();

    // While one exists, write() and remove() change the values at once (every
    // reader sees them) but the file is replaced only once, when the
    // outermost batch ends: each replacement waits for the disk. Inside a
    // batch write() reports a failure only if one is already known.
    class Batch
    {
    public:
        Batch();
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;
    };
};

} // namespace mercanta
