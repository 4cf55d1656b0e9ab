/*
 * Turns typed settings into the text SettingsStore keeps, and back. Overloads of readText and
 * asText, picked by the value type T, do the converting, so each Setting<T> method only passes on
 * its section, name and form. The form matters for flags alone; the other types ignore it. Nothing
 * is cached here: each read asks the store again.
 */
#include "common/settings.h"

#include "common/settingsstore.h"

#include <cmath>

namespace mercanta {

namespace {

QString section(const char *s)
{
    return QString::fromLatin1(s);
}

QString name(const char *n)
{
    return QString::fromLatin1(n);
}

QString flagText(TextForm form, bool on)
{
    switch (form) {
    case TextForm::TrueFalse: return on ? QStringLiteral("True") : QStringLiteral("False");
    case TextForm::MinusOneZero: return on ? QStringLiteral("-1") : QStringLiteral("0");
    default: return on ? QStringLiteral("1") : QStringLiteral("0");
    }
}

// An absent value gives the default; a stored one goes through flagFromText, which may still fall
// back to the default.
bool readFlag(const char *sec, const char *nm, TextForm form, bool defaultValue)
{
    const std::optional<QString> text = SettingsStore::find(section(sec), name(nm));
    return text ? flagFromText(form, *text, defaultValue) : defaultValue;
}

QString readText(const char *sec, const char *nm, TextForm, const QString &defaultValue)
{
    return SettingsStore::read(section(sec), name(nm), defaultValue);
}

int readText(const char *sec, const char *nm, TextForm, int defaultValue)
{
    const std::optional<QString> text = SettingsStore::find(section(sec), name(nm));
    // The leading digits; text without any counts as 0, as it always has.
    return text ? SettingsStore::leadingInteger(*text) : defaultValue;
}

double readText(const char *sec, const char *nm, TextForm, double defaultValue)
{
    return SettingsStore::readNumber(section(sec), name(nm), defaultValue);
}

bool readText(const char *sec, const char *nm, TextForm form, bool defaultValue)
{
    return readFlag(sec, nm, form, defaultValue);
}

QString asText(TextForm form, bool value)
{
    return flagText(form, value);
}

QString asText(TextForm, int value)
{
    return QString::number(value);
}

QString asText(TextForm, double value)
{
    // Measures are whole twips; a fraction would read back only under the
    // same number format.
    return QString::number(std::llround(value));
}

QString asText(TextForm, const QString &value)
{
    return value;
}

} // namespace

// Under MinusOneZero the default is not used: text that is no number, even empty text, is on, just
// as "-1" is. The other forms go by parseFlag, so with a default of true "0" gives false but
// "maybe" gives true.
bool flagFromText(TextForm form, const QString &text, bool defaultValue)
{
    if (form == TextForm::MinusOneZero) {
        // Compared as a number: "0", "00" and " 0 " are all off.
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        return !(ok && value == 0);
    }
    bool ok = false;
    const bool on = SettingsStore::parseFlag(text, &ok);
    return ok ? on : defaultValue;
}

template <typename T>
T Setting<T>::readOr(const T &otherDefault) const
{
    return readText(section, name, form, otherDefault);
}

template <typename T>
T Setting<T>::read() const
{
    return readOr(defaultValue);
}

template <typename T>
bool Setting<T>::write(const T &value) const
{
    // Inside the struct the members section and name hide the helper functions of the same names,
    // so the helpers need the mercanta:: prefix.
    return SettingsStore::write(mercanta::section(section), mercanta::name(name), asText(form, value));
}

template <typename T>
bool Setting<T>::isStored() const
{
    return SettingsStore::contains(mercanta::section(section), mercanta::name(name));
}

template <typename T>
void Setting<T>::remove() const
{
    SettingsStore::remove(mercanta::section(section), mercanta::name(name));
}

// The member templates are defined only in this file, so a further type needs its own readText and
// asText overloads and a line here, or its users fail to link.
template struct Setting<bool>;
template struct Setting<int>;
template struct Setting<double>;
template struct Setting<QString>;

std::optional<QString> SettingFamily::read(const QString &key) const
{
    return SettingsStore::find(mercanta::section(section), key);
}

QString SettingFamily::read(const QString &key, const QString &defaultValue) const
{
    return SettingsStore::read(mercanta::section(section), key, defaultValue);
}

bool SettingFamily::write(const QString &key, const QString &value) const
{
    return SettingsStore::write(mercanta::section(section), key, value);
}

} // namespace mercanta
