#pragma once

#include <QString>
#include <optional>

namespace mercanta {

// How a setting's value is written as text. Each value keeps the form it has
// always had, so settings stored by earlier versions still read.
enum class TextForm {
    Number,       // decimal text
    TrueFalse,    // "True" / "False"
    OneZero,      // "1" / "0" (a check box's state)
    MinusOneZero, // "-1" / "0"; read back, anything but the number 0 is true
    Text,         // unchanged
};

// One per-user setting: where it lives, how it is written and what stands in
// for it when it is absent. Reads and writes go through SettingsStore.
template <typename T>
struct Setting {
    const char *section;
    const char *name;
    TextForm form;
    T defaultValue;

    T read() const;
    // For the one value whose readers disagree on the default ("Enable New
    // Explorer": off for the main window, ticked in the options dialog).
    T readOr(const T &otherDefault) const;
    // Whether the value reached the store.
    bool write(const T &value) const;
    bool isStored() const;
    void remove() const;
};

// Settings of one section named by a key of their own (a category's list
// columns under its ID); the default comes from the caller.
struct SettingFamily {
    const char *section;
    TextForm form;

    std::optional<QString> read(const QString &name) const;
    QString read(const QString &name, const QString &defaultValue) const;
    bool write(const QString &name, const QString &value) const;
};

// A stored flag's text in the given form as true or false; the default when
// the text says neither.
bool flagFromText(TextForm form, const QString &text, bool defaultValue);

extern template struct Setting<bool>;
extern template struct Setting<int>;
extern template struct Setting<double>;
extern template struct Setting<QString>;

// Every value the program keeps in the settings store.
namespace settings {

// Main window placement, in twips.
inline const Setting<double> MainLeft{"Settings", "MainLeft", TextForm::Number, 1000};
inline const Setting<double> MainTop{"Settings", "MainTop", TextForm::Number, 1000};
inline const Setting<double> MainWidth{"Settings", "MainWidth", TextForm::Number, 6500};
inline const Setting<double> MainHeight{"Settings", "MainHeight", TextForm::Number, 6500};
inline const Setting<double> SplitterLeft{"Settings", "SplitterLeft", TextForm::Number, 1900};
// View choices of the main window.
inline const Setting<bool> ActiveTree{"Settings", "ActiveTree", TextForm::TrueFalse, true};
inline const Setting<bool> ActiveSideBar{"Settings", "ActiveSideBar", TextForm::TrueFalse, true};
inline const Setting<int> ViewMode{"Settings", "ViewMode", TextForm::Number, 0};

// The options dialog's flags.
inline const Setting<bool> ShowTipsAtStartup{"Options", "Show Tips at Startup", TextForm::OneZero, true};
inline const Setting<bool> EnableSmartWizards{"Options", "Enable Smart Wizards", TextForm::OneZero, true};
inline const Setting<bool> EnableNewExplorer{"Options", "Enable New Explorer", TextForm::OneZero, false};
// The company name in use.
inline const Setting<QString> CompanyName{"Options", "Company Name", TextForm::Text, QString()};

// Automatic backups: the folder (empty: "Mercanta Backups" in the user's
// documents folder), how many are kept, and the day a failed one was last told.
inline const Setting<QString> AutomaticBackupFolder{"Options", "Automatic Backup Folder", TextForm::Text, QString()};
inline const Setting<int> AutomaticBackupsKept{"Options", "Automatic Backups Kept", TextForm::Number, 10};
inline const Setting<QString> AutomaticBackupFailureTold{"Options", "Automatic Backup Failure Told", TextForm::Text,
                                                         QString()};

// Each category's list column specification, under the category's ID.
inline const SettingFamily Columns{"Columns", TextForm::Text};
// The field a CSV file's column fills, under the column's header, where the
// header names no field; empty: the column is left out.
inline const SettingFamily CsvProductColumns{"CsvProducts", TextForm::Text};
inline const SettingFamily CsvRecipientColumns{"CsvRecipients", TextForm::Text};

// Whether each wizard opens on its introduction page.
inline const Setting<bool> SearchWizardIntroduction{"SearchWizard", "ShowIntroduction", TextForm::MinusOneZero, false};
inline const Setting<bool> StatsWizardIntroduction{"StatsWizard", "ShowIntroduction", TextForm::MinusOneZero, false};
inline const Setting<bool> TRXWizardIntroduction{"TRXWizard", "ShowIntroduction", TextForm::MinusOneZero, false};

} // namespace settings

} // namespace mercanta
