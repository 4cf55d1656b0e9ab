#pragma once

#include "editors/sheetrecord.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QSet>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;

namespace mercanta {

struct Session;

// What the product and the recipient sheet share: a header, a tab strip with
// one panel per tab, OK, Cancel and Apply with the dirty mark mirroring Apply,
// and the category list. Only the selected tab's panel is enabled.
class PropertySheet : public QDialog
{
    Q_OBJECT
public:
    bool isDirty() const { return m_dirty; }
    bool isNewMode() const { return m_newMode; }
    int currentTab() const;
    // The title bar's close box and Escape count as Cancel.
    void reject() override;

protected:
    PropertySheet(Session &session, QWidget *owner, SheetRecord &record, const QString &caption);

    // Lays out the panels from the record's tabs and fields.
    void build();

    QLineEdit *field(const QString &column) const { return m_edits.value(column); }
    QLineEdit *header() const { return m_header; }
    QLabel *headerPicture() const { return m_picture; }
    QComboBox *categoryList() const { return m_category; }
    const QString &currentCategory() const { return m_currentCategory; }

    // Refills the category list and selects the wanted category, if listed.
    void fillCategories(const QString &wantedId);
    // Every field from the held row (all empty for a new one).
    void fillFields();
    void selectTab(int index);
    void setDirty(bool dirty);
    // The sheet's part of opening: General on top, marks cleared, shown modally.
    void showModally();
    void showMessage(const QString &text);

    // The sheet's own part of a successful save (header and picture).
    virtual void afterSave() = 0;
    // A field lost the focus.
    virtual void fieldLeft(QLineEdit *) {}
    // The help book's topic for F1 (HelpTopic ids).
    virtual QString helpTopic() const = 0;

    bool eventFilter(QObject *watched, QEvent *event) override;

    Session &m_session;
    bool m_newMode = false;
    bool m_cancelled = false;

private:
    void onOK();
    void onCancel();
    void onApply();
    void onCategoryChosen();
    FieldTexts typedTexts() const;
    // Stores the fields; on failure tells the user why and shows the field.
    bool save();
    // In new mode: stores and closes, or asks for what is missing.
    void runNewCheck();
    void focusColumn(const QString &column);
    // The first field of a panel that Tab reaches, in the panel's own tab
    // order; editableOnly also passes over fields whose text is never stored.
    QWidget *firstField(int tab, bool editableOnly) const;
    // After Ctrl+Tab: into the new panel, or onto the tab strip when it has no field.
    void focusPanel(int tab);
    void finish(int result);

    SheetRecord &m_record;
    QLabel *m_picture = nullptr;
    QLineEdit *m_header = nullptr;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_stack = nullptr;
    QList<QWidget *> m_panels;
    QComboBox *m_category = nullptr;
    QHash<QString, QLineEdit *> m_edits;
    QSet<const QWidget *> m_shownOnly;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_apply = nullptr;
    bool m_dirty = false;
    QString m_currentCategory;
};

} // namespace mercanta
