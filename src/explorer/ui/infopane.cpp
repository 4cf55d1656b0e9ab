/*
 * Shows the selected list item in the information pane, as pages of rich text behind a strip of
 * tabs. FillInfoView() is the centre: it matches the tabs to the item's kind, reads the item's row
 * through InfoPage, composes the page for the given caption and lets RtfDocument fill the text
 * box. Its own changes to the strip run under a signal blocker, so they raise no tabSelected and
 * cannot start a second fill. Ctrl+Tab, caught by the event filter in both widgets, changes the
 * tab without a blocker and is therefore reported like a click.
 */
#include "explorer/ui/infopane.h"

#include "common/programinfo.h"
#include "explorer/infopage.h"
#include "explorer/ui/rtfdocument.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTextEdit>

namespace mercanta {

namespace {

// +1 for Ctrl+Tab, -1 for Ctrl+Shift+Tab (Alt does not matter), 0 otherwise.
int tabStep(const QKeyEvent *key)
{
    if (!(key->modifiers() & Qt::ControlModifier))
        return 0;
    // Qt reports Shift+Tab as Key_Backtab on its own account; the Shift test below covers a plain
    // Key_Tab that carries the modifier.
    if (key->key() == Qt::Key_Backtab)
        return -1;
    if (key->key() == Qt::Key_Tab)
        return (key->modifiers() & Qt::ShiftModifier) ? -1 : 1;
    return 0;
}

} // namespace

InfoPane::InfoPane(QTabBar *tbsInfo, QTextEdit *rtfInfo, const QSqlDatabase &db, QObject *parent)
    : QObject(parent), m_tabs(tbsInfo), m_view(rtfInfo), m_db(db)
{
    if (m_tabs) {
        m_tabs->installEventFilter(this);
        connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
            // The index is -1 when the strip has lost its last tab, and there is no caption to
            // report.
            if (index >= 0)
                emit tabSelected(m_tabs->tabText(index));
        });
    }
    if (m_view) {
        m_view->setReadOnly(true);
        // Lines break between words only: breaking inside an over-long word
        // (a megabyte without a blank) lays the rest of it out again for
        // every line, which takes minutes; such a word runs on to the right.
        m_view->setWordWrapMode(QTextOption::WordWrap);
        m_view->installEventFilter(this);
    }
}

QStringList InfoPane::tabCaptions(const QString &kind)
{
    return InfoPage::tabCaptions(kind);
}

QString InfoPane::selectedCaption() const
{
    if (!m_tabs || m_tabs->currentIndex() < 0)
        return {};
    return m_tabs->tabText(m_tabs->currentIndex());
}

QString InfoPane::codeColumnMissingMessage()
{
    return InfoPage::codeColumnMissingMessage();
}

void InfoPane::showCodeColumnMissing(QWidget *parent)
{
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(ProgramInfo::title), codeColumnMissingMessage(),
                    QMessageBox::Ok, parent);
    box.exec();
}

// Works in a fixed order: tabs, clearing, the checks on the item, the row, then the page.
// tabCaption is both input and output, and on return names the tab whose page was composed.
InfoFill InfoPane::FillInfoView(const QString &kind, const InfoItem &item, QString &tabCaption)
{
    if (!m_tabs || !m_view)
        return InfoFill::Empty;
    // The caller's caption belongs to the old strip, so after a rebuild the new strip's first tab
    // replaces it, or an empty caption if the kind has no tabs.
    if (kind != m_tabKind) {
        m_tabKind = kind;
        rebuildTabs(kind);
        tabCaption = selectedCaption();
    }
    // Cleared before any check, so that each early return below leaves no page of the previous
    // item behind.
    m_view->clear();
    m_rtf.clear();
    if (!item.selected)
        return InfoFill::Empty;
    if (!InfoPage::isItemKind(m_tabKind)) {
        if (m_tabKind == QLatin1String(InfoPage::Reports)) {
            m_view->setPlainText(item.text);
            return InfoFill::Page;
        }
        return InfoFill::HidePane;
    }
    if (!item.code) {
        showCodeColumnMissing(m_view->window());
        return InfoFill::NoCodeColumn;
    }
    const InfoPage::Row row = InfoPage::fetch(m_db, m_tabKind, *item.code);
    if (row.status == InfoPage::Fetch::Failed) {
        m_view->setPlainText(row.error);
        return InfoFill::Failed;
    }
    if (row.status == InfoPage::Fetch::NotFound)
        return InfoFill::NotFound;

    if (m_tabKind == QLatin1String(InfoPage::Products)) {
        // The strip must fit this product before the page is composed. If "Single" was selected
        // and the record has no such page, the strip drops from 4 tabs to 3 while tabCaption still
        // says "Single"; the test below then moves both strip and caption to "Cases".
        adjustSingleTab(InfoPage::hasSingleTab(row.record));
        if (tabCaption == QLatin1String(InfoPage::SingleTab) && m_tabs->count() <= 3) {
            selectQuietly(tabIndex(QString::fromLatin1(InfoPage::CasesTab)));
            tabCaption = QString::fromLatin1(InfoPage::CasesTab);
        }
    }
    const auto rtf = InfoPage::compose(m_tabKind, tabCaption, row.record);
    if (!rtf)
        return InfoFill::Empty;
    showRtf(*rtf);
    return InfoFill::Page;
}

void InfoPane::rebuildTabs(const QString &kind)
{
    // Removing and adding tabs changes the current index several times; blocked, none of these
    // steps reaches tabSelected.
    const QSignalBlocker block(m_tabs);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(m_tabs->count() - 1);
    for (const QString &caption : InfoPage::tabCaptions(kind)) {
        const int i = m_tabs->addTab(caption);
        m_tabs->setTabData(i, caption); // the key equals the caption
    }
    if (m_tabs->count() > 0)
        m_tabs->setCurrentIndex(0);
}

// Searches the key stored as tab data, and gives -1 when no tab has it; selectQuietly() ignores
// that value.
int InfoPane::tabIndex(const QString &key) const
{
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (m_tabs->tabData(i).toString() == key)
            return i;
    }
    return -1;
}

void InfoPane::selectQuietly(int index)
{
    if (index < 0)
        return;
    const QSignalBlocker block(m_tabs);
    m_tabs->setCurrentIndex(index);
}

// "Single" is the fourth tab, at index 3. The counts keep repeated calls harmless: with 4 tabs
// nothing is inserted again, and with 3 nothing is removed.
void InfoPane::adjustSingleTab(bool wanted)
{
    const QSignalBlocker block(m_tabs);
    const QString single = QString::fromLatin1(InfoPage::SingleTab);
    if (!wanted && m_tabs->count() > 3) {
        const int i = tabIndex(single);
        if (i >= 0)
            m_tabs->removeTab(i);
    } else if (wanted && m_tabs->count() < 4) {
        const int i = m_tabs->insertTab(3, single);
        m_tabs->setTabData(i, single);
    }
}

void InfoPane::showRtf(const QString &rtf)
{
    m_rtf = rtf;
    RtfDocument::fill(m_view->document(), rtf);
}

bool InfoPane::eventFilter(QObject *watched, QEvent *event)
{
    // The event type first: while a watched widget is being destroyed its
    // guarded pointer must not be read as the derived type.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
        && (watched == m_tabs || watched == m_view)) {
        const int step = tabStep(static_cast<QKeyEvent *>(event));
        if (step != 0 && m_tabs) {
            event->accept();
            // Accepting the ShortcutOverride makes Qt deliver the key as a normal KeyPress instead
            // of a shortcut. Only that KeyPress changes the tab, otherwise one stroke would move
            // two tabs.
            if (event->type() == QEvent::KeyPress) {
                const int count = m_tabs->count();
                if (count > 0) {
                    const int current = std::max(m_tabs->currentIndex(), 0);
                    // Adding count keeps the sum from going negative. With 4 tabs, stepping back
                    // from 0 gives (0 - 1 + 4) % 4 = 3, and forward from 3 gives (3 + 1 + 4) % 4 =
                    // 0.
                    m_tabs->setCurrentIndex((current + step + count) % count);
                }
            }
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace mercanta
