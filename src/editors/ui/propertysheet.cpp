/*
 * Runs a modal property dialog whose panels and fields are generated from a SheetRecord: the
 * record stores, this class handles editing, focus and buttons. A derived sheet calls build()
 * first, then fills the categories and fields, then calls showModally(), which clears the dirty
 * mark that the filling has set. OK and Apply store through save(), in new mode by way of
 * runNewCheck(). The buttons, Escape and the close box end in finish(), which releases the record
 * before the dialog closes.
 */
#include "editors/ui/propertysheet.h"

#include "common/programinfo.h"
#include "help/ui/frmhelp.h"
#include "common/session.h"
#include "common/twips.h"
#include "common/ui/tabkeyswitch.h"
#include "common/ui/waitcursor.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace mercanta {

PropertySheet::PropertySheet(Session &session, QWidget *owner, SheetRecord &record, const QString &caption)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                         | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_session(session), m_record(record)
{
    setWindowTitle(caption);
    setModal(true);
}

// Must run once, before any method that touches a widget: the widget pointers are null until then,
// and a second run would append the panels again.
void PropertySheet::build()
{
    // Here, not in the constructor: the record is a member of the derived sheet.
    m_record.announceTo(&m_session.events);
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(8, 8, 8, 8);

    auto *head = new QHBoxLayout;
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("picHeader"));
    m_picture->setFixedSize(twipsToPixels(480), twipsToPixels(480));
    m_header = new QLineEdit(this);
    m_header->setObjectName(QStringLiteral("txtHeader"));
    m_header->setReadOnly(true);
    m_header->setFrame(false);
    m_header->setFocusPolicy(Qt::NoFocus);
    QFont bold = m_header->font();
    bold.setBold(true);
    m_header->setFont(bold);
    m_header->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    head->addWidget(m_picture);
    head->addWidget(m_header, 1);
    top->addLayout(head);

    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("linHeader"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setLineWidth(1);
    line->setMidLineWidth(1);
    top->addWidget(line);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("tbsProperties"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(false);
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("stkPanels"));
    m_stack->setFrameShape(QFrame::StyledPanel);
    top->addWidget(m_tabs);
    top->addWidget(m_stack, 1);

    const QList<SheetTab> &tabs = m_record.tabs();
    // Index for index with the tab strip, the stack's pages and m_panels, so that a field's tab
    // number picks its form below.
    QList<QFormLayout *> forms;
    for (const SheetTab &tab : tabs) {
        m_tabs->addTab(tab.name);
        auto *panel = new QWidget;
        panel->setObjectName(QStringLiteral("fra") + tab.name);
        auto *outer = new QVBoxLayout(panel);
        outer->setContentsMargins(6, 6, 6, 6);
        auto *form = new QFormLayout;
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        form->setVerticalSpacing(4);
        if (tab.frame.isEmpty()) {
            outer->addLayout(form);
        } else {
            auto *box = new QGroupBox(tab.frame, panel);
            box->setLayout(form);
            outer->addWidget(box);
        }
        // The stretch takes the spare height, which keeps the rows together at the top of the
        // panel.
        outer->addStretch(1);
        m_stack->addWidget(panel);
        m_panels.append(panel);
        forms.append(form);
    }

    QList<QWidget *> editors; // in the order the rows stand, top to bottom
    for (const SheetField &f : m_record.fields()) {
        QWidget *editor = nullptr;
        // One category list is held, so a record can have at most one Choice field. It is not
        // entered in m_edits; its value travels separately as m_currentCategory.
        if (f.kind == FieldKind::Choice) {
            m_category = new QComboBox;
            m_category->setObjectName(QStringLiteral("cmbCategory"));
            m_category->setEditable(false);
            connect(m_category, &QComboBox::currentIndexChanged, this, &PropertySheet::onCategoryChosen);
            editor = m_category;
        } else {
            auto *edit = new QLineEdit;
            edit->setObjectName(QStringLiteral("txt") + f.column);
            // A length of 0 means no limit of the record's own; the line edit then keeps Qt's
            // default.
            if (f.maxLength > 0)
                edit->setMaxLength(f.maxLength);
            if (f.isNumeric())
                edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // textChanged also fires when code sets the text, so filling the fields marks the
            // sheet dirty. Whoever fills them has to clear the mark afterwards.
            connect(edit, &QLineEdit::textChanged, this, [this] { setDirty(true); });
            m_edits.insert(f.column, edit);
            // These stay in m_edits as well, so they are filled and read like the others; only the
            // search for the first editable field tells them apart.
            if (f.kind == FieldKind::ShownOnly)
                m_shownOnly.insert(edit);
            editor = edit;
        }
        auto *label = new QLabel(f.caption);
        label->setObjectName(QStringLiteral("lbl") + f.column);
        label->setBuddy(editor);
        forms[f.tab]->addRow(label, editor);
        editors.append(editor);
    }
    connect(m_header, &QLineEdit::textChanged, this, [this] { setDirty(true); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_apply = new QPushButton(QStringLiteral("&Apply"), this);
    m_apply->setObjectName(QStringLiteral("cmdApply"));
    for (QPushButton *b : {m_ok, m_cancel, m_apply}) {
        b->setFixedSize(twipsToPixels(1115), twipsToPixels(360));
        // An auto-default button becomes the default while it has the focus and would take Enter
        // away from OK.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    m_ok->setDefault(true);
    top->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &PropertySheet::onOK);
    connect(m_cancel, &QPushButton::clicked, this, &PropertySheet::onCancel);
    connect(m_apply, &QPushButton::clicked, this, &PropertySheet::onApply);
    // Connected only after the loop above, since adding the first tab already changes the current
    // index.
    connect(m_tabs, &QTabBar::currentChanged, this, &PropertySheet::selectTab);

    // Tab walks the tab strip, the fields as they stand, then the buttons,
    // whatever order the widgets were made in.
    QWidget *previous = m_tabs;
    for (QWidget *w : std::as_const(editors) + QList<QWidget *>{m_ok, m_cancel, m_apply}) {
        setTabOrder(previous, w);
        previous = w;
    }

    // The sheet sees every key before its fields do.
    installEventFilter(this);
    // Finds nested children too, but only those that exist now, so this has to follow the making
    // of all fields and buttons.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    // The designed width, or wider where the desktop's font needs it to show every tab.
    const QMargins m = top->contentsMargins();
    // The strip has no scroll buttons, so tabs wider than the sheet would be out of reach.
    setFixedSize(qMax(twipsToPixels(5415), m_tabs->sizeHint().width() + m.left() + m.right()), twipsToPixels(6015));
    selectTab(0);
    setDirty(false);
}

int PropertySheet::currentTab() const
{
    return m_tabs->currentIndex();
}

void PropertySheet::fillCategories(const QString &wantedId)
{
    // Clearing and adding move the current index. Unblocked, onCategoryChosen would take the first
    // entry for the user's choice and mark the sheet dirty.
    const QSignalBlocker block(m_category);
    m_category->clear();
    m_currentCategory.clear();
    for (const CategoryEntry &c : m_record.categories()) {
        m_category->addItem(c.description, c.id);
        if (c.id == wantedId && !wantedId.isEmpty()) {
            m_category->setCurrentIndex(m_category->count() - 1);
            m_currentCategory = c.description;
        }
    }
    // A combo box selects its first entry by itself, so when the wanted ID is empty or not listed
    // the selection must be taken away again.
    if (m_currentCategory.isEmpty())
        m_category->setCurrentIndex(-1);
}

void PropertySheet::fillFields()
{
    const FieldTexts texts = m_record.texts();
    // A column that the record does not supply gives an empty text, which clears its field.
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
        it.value()->setText(texts.value(it.key()));
}

void PropertySheet::selectTab(int index)
{
    // An empty tab strip reports -1, which is ignored here.
    if (index < 0 || index >= m_panels.size())
        return;
    // firstField() and focusColumn() depend on this step: a disabled field is passed over by the
    // one and cannot take the focus in the other, so the tab has to be selected before either
    // looks for a field.
    for (QWidget *p : std::as_const(m_panels))
        p->setEnabled(false);
    m_panels[index]->setEnabled(true);
    m_stack->setCurrentIndex(index);
    // They differ when code chose the tab; after a click on the strip they already agree. The
    // blocker keeps currentChanged from calling this method again.
    if (m_tabs->currentIndex() != index) {
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(index);
    }
}

void PropertySheet::setDirty(bool dirty)
{
    m_dirty = dirty;
    m_apply->setEnabled(dirty);
}

void PropertySheet::showModally()
{
    selectTab(0);
    // Also when the sheet is reused: the focus of the previous record is stale.
    if (QWidget *first = firstField(0, true))
        first->setFocus(Qt::OtherFocusReason);
    // Reset for each showing, or a reused sheet would still carry the cancel of the previous
    // record.
    m_cancelled = false;
    setDirty(false);
    exec();
}

void PropertySheet::showMessage(const QString &text)
{
    // The button handlers hold a WaitCursor while they call this, so the box needs its own pointer
    // for as long as it is open.
    const NormalCursor normal;
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(ProgramInfo::title), text, QMessageBox::Ok, this);
    box.exec();
}

bool PropertySheet::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
            frmHelp::showTopic(this, m_session.programDir, helpTopic());
            return true;
        }
        // Once the strip has moved, currentChanged has run selectTab(), so the new panel is
        // already enabled when focusPanel() looks for its first field.
        if (switchTab(m_tabs, key->key(), key->modifiers())) {
            focusPanel(m_tabs->currentIndex());
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Only observed: the event goes on to the field, which still needs it for its own focus
        // handling.
        if (auto *edit = qobject_cast<QLineEdit *>(watched))
            fieldLeft(edit);
    }
    return QDialog::eventFilter(watched, event);
}

void PropertySheet::reject()
{
    onCancel();
}

// Closes with done() and not reject(), which is overridden to call onCancel() and would lead back
// here without end.
void PropertySheet::finish(int result)
{
    m_record.release();
    done(result);
}

void PropertySheet::onOK()
{
    WaitCursor wait;
    // In new mode the check runs even if nothing was typed, so OK closes a new sheet only after it
    // has been stored.
    if (m_newMode) {
        runNewCheck();
        return;
    }
    if (m_dirty) {
        if (!save())
            return; // the sheet stays open with what was typed
        setDirty(false);
    }
    finish(Accepted);
}

void PropertySheet::onCancel()
{
    WaitCursor wait;
    // Giving up a new record leaves m_cancelled false; the caller sees only the Rejected result.
    if (!m_newMode)
        m_cancelled = true;
    finish(Rejected);
}

void PropertySheet::onApply()
{
    WaitCursor wait;
    if (m_dirty) {
        // In new mode a successful Apply also closes the sheet, because runNewCheck() finishes it.
        if (m_newMode)
            runNewCheck();
        else if (save())
            setDirty(false);
    }
    // The sheet may be closed by now. If it is still open, the button follows the mark, which a
    // failed save has left set.
    if (isVisible())
        m_apply->setEnabled(m_dirty);
}

void PropertySheet::onCategoryChosen()
{
    // Compared by description. Picking the current entry again changes nothing and leaves the
    // sheet unmarked.
    const QString text = m_category->currentText();
    if (text == m_currentCategory)
        return;
    WaitCursor wait;
    m_currentCategory = text;
    setDirty(true);
}

// The texts exactly as typed, shown-only fields included; checking and converting them is left to
// the record.
FieldTexts PropertySheet::typedTexts() const
{
    FieldTexts texts;
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
        texts.insert(it.key(), it.value()->text());
    return texts;
}

bool PropertySheet::save()
{
    // On success the moved figures are written into their fields, which marks the sheet dirty
    // again. That is why onOK() and onApply() clear the mark only after this has returned.
    const SheetOutcome outcome = m_record.save(typedTexts(), m_currentCategory);
    if (outcome.saved()) {
        // Figures the save moved by itself show as stored.
        for (const QString &column : m_record.movedColumns()) {
            if (QLineEdit *edit = field(column))
                edit->setText(m_record.shownTexts().value(column));
        }
        // Runs while m_newMode still has its old value, so the derived sheet can tell a first save
        // from a later one.
        afterSave();
        m_newMode = false;
        return true;
    }
    // The message comes first, so that the field named by the record has the focus once the box is
    // closed.
    showMessage(outcome.message);
    if (!outcome.column.isEmpty())
        focusColumn(outcome.column);
    return false;
}

void PropertySheet::runNewCheck()
{
    const SheetRecord::NewCheck check = m_record.checkNew(!m_currentCategory.isEmpty(), typedTexts());
    if (check.ready) {
        // A failed save has already shown its own message; the sheet stays open in new mode with
        // what was typed.
        if (save())
            finish(Accepted);
        return;
    }
    showMessage(check.message);
    focusColumn(check.column);
    // The typed text stays, but Apply is grey until the next edit. OK still works, as it does not
    // look at the mark in new mode.
    setDirty(false);
}

void PropertySheet::focusColumn(const QString &column)
{
    selectTab(m_record.tabOf(column));
    if (QLineEdit *edit = field(column))
        edit->setFocus();
    else if (column == QLatin1String("Category"))
        m_category->setFocus();
}

QWidget *PropertySheet::firstField(int tab, bool editableOnly) const
{
    QWidget *panel = m_panels.value(tab);
    if (!panel)
        return nullptr;
    // The focus chain is a ring through the whole window, so the walk ends on coming back to the
    // sheet. Its order is the one build() set, not the order in which the widgets were made.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        // isVisibleTo(panel) and not isVisible(), because showModally() searches before exec() has
        // put the sheet on the screen, when no field is visible yet.
        if (!panel->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled()
            || !w->isVisibleTo(panel))
            continue;
        if (editableOnly) {
            const auto *edit = qobject_cast<const QLineEdit *>(w);
            if (m_shownOnly.contains(w) || (edit && edit->isReadOnly()))
                continue;
        }
        return w;
    }
    return nullptr;
}

void PropertySheet::focusPanel(int tab)
{
    // With this reason a line edit selects its whole text, as it does after a real Tab. Shown-only
    // fields count here, unlike on opening.
    if (QWidget *first = firstField(tab, false))
        first->setFocus(Qt::TabFocusReason);
    else
        m_tabs->setFocus(Qt::TabFocusReason);
}

} // namespace mercanta
