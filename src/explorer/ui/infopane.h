#pragma once

#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

class QTabBar;
class QTextEdit;
class QWidget;

namespace mercanta {

// The list's selected item as the information pane needs it.
struct InfoItem {
    bool selected = false;       // the list has a selected item
    QString text;                // the item's own text (for reports, the report's name)
    std::optional<QString> code; // the text in the column headed "Code"; none when there is no such column
};

// What a fill did; the explorer acts on HidePane.
enum class InfoFill {
    Page,         // a page (or a report's name) is shown
    Empty,        // nothing to show: no selected item, or a caption that is no page
    NoCodeColumn, // the message was shown; the pane is empty
    NotFound,     // no row has the item's code; the pane is empty
    Failed,       // the database failed; its description stands in the pane
    HidePane,     // a list without pages (root, setup): the explorer closes the pane
};

// Fills the information pane's tab strip (tbsInfo) and rich-text box
// (rtfInfo) for the selected item. The explorer owns both widgets and the
// pane-open state; this keeps the pane's tab kind and builds the pages.
class InfoPane : public QObject
{
    Q_OBJECT
public:
    InfoPane(QTabBar *tbsInfo, QTextEdit *rtfInfo, const QSqlDatabase &db, QObject *parent = nullptr);

    // Composes the pane for the item and the given tab caption (the caption
    // of the strip's selected tab). When the kind differs from the tabs'
    // kind the tabs are rebuilt and tabCaption becomes the first tab's; when
    // a product's "Single" tab goes away while selected, "Cases" is selected
    // and shown, and tabCaption says so.
    InfoFill FillInfoView(const QString &kind, const InfoItem &item, QString &tabCaption);

    static QStringList tabCaptions(const QString &kind);
    QString tabKind() const { return m_tabKind; }
    QString selectedCaption() const;
    // The RTF of the page shown now; empty when none is.
    QString pageRtf() const { return m_rtf; }

    static QString codeColumnMissingMessage();
    // The message box for a list without its "Code" column (OK only, no icon).
    static void showCodeColumnMissing(QWidget *parent);

signals:
    // The user chose a tab: a click, the arrow keys, Ctrl+Tab or
    // Ctrl+Shift+Tab in tbsInfo or rtfInfo. Never raised by the pane's own
    // changes to the strip. The explorer answers with FillInfoView.
    void tabSelected(const QString &caption);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildTabs(const QString &kind);
    int tabIndex(const QString &key) const;
    void selectQuietly(int index);
    void adjustSingleTab(bool wanted);
    void showRtf(const QString &rtf);

    QPointer<QTabBar> m_tabs;
    QPointer<QTextEdit> m_view;
    QSqlDatabase m_db;
    QString m_tabKind;
    QString m_rtf;
};

} // namespace mercanta
