/*
 * Builds the explorer's toolbar from the commands' shared actions, with the location box in front.
 * The constructor adds the entries in a fixed order and records each in m_entries, so the order of
 * its calls decides the numbers that entry() answers to. button() finds a tool button by the
 * object name given to it there, and toggleFlat() walks the same list to switch the buttons' look.
 */
#include "explorer/ui/explorertoolbar.h"

#include "common/twips.h"
#include "explorer/explorercommand.h"
#include "explorer/ui/commandactions.h"

#include <QAction>
#include <QComboBox>
#include <QToolButton>

namespace mercanta {

ExplorerToolbar::ExplorerToolbar(const CommandActions &commands, QWidget *parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("tlbExplorer"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);

    auto button = [this, &commands](Command command) {
        QAction *a = commands.action(command);
        addAction(a);
        // Qt creates the tool button inside addAction, so the name and the raised look can be set
        // only after it.
        if (auto *tb = qobject_cast<QToolButton *>(widgetForAction(a))) {
            tb->setObjectName(toolbarKey(command));
            tb->setAutoRaise(false); // raised buttons; "Enable New Explorer" flattens them
        }
        m_entries.append(a);
    };
    // Takes up a numbered place without a command. The zero-width ones at 3 and 6 keep the later
    // numbers in step: without them Cut would answer to 5 instead of 7.
    auto placeholder = [this](int widthTwips) {
        auto *w = new QWidget(this);
        w->setFixedSize(twipsToPixels(widthTwips), twipsToPixels(420));
        m_entries.append(addWidget(w));
        return w;
    };
    auto gap = [this] { m_entries.append(addSeparator()); };

    // 1: the location box.
    QWidget *holder = placeholder(2790);
    m_locationBox = new QComboBox(holder);
    m_locationBox->setObjectName(QStringLiteral("cmbExplorer"));
    m_locationBox->setEditable(false);
    m_locationBox->setToolTip(QStringLiteral("Go to a different location"));
    m_locationBox->setGeometry(0, twipsToPixels(30), twipsToPixels(2700), twipsToPixels(315));
    m_locationBox->setMaxVisibleItems(20);

    button(Command::UpLevel);    // 2
    placeholder(0);              // 3
    button(Command::Back);       // 4
    button(Command::Forward);    // 5
    placeholder(0);              // 6
    button(Command::Cut);        // 7
    button(Command::Copy);       // 8
    button(Command::Paste);      // 9
    gap();                       // 10
    button(Command::Refresh);    // 11
    gap();                       // 12
    button(Command::Delete);     // 13
    gap();                       // 14
    button(Command::Properties); // 15
    button(Command::Info);       // 16
    gap();                       // 17
    for (int mode = 0; mode < 4; ++mode)
        button(*viewModeCommand(mode)); // 18..21
    gap();                  // 22
    button(Command::About); // 23
}

QAction *ExplorerToolbar::entry(int index) const
{
    // Place 1 is the location box's holder and 23 is About; 0 and 24 give null.
    return index >= 1 && index <= m_entries.size() ? m_entries.at(index - 1) : nullptr;
}

QAction *ExplorerToolbar::button(const QString &key) const
{
    // The location box's holder has no object name, so an empty key would match it.
    if (key.isEmpty())
        return nullptr;
    for (QAction *a : m_entries) {
        if (QWidget *b = widgetForAction(a); b && b->objectName() == key)
            return a;
    }
    return nullptr;
}

void ExplorerToolbar::toggleFlat()
{
    for (QAction *a : std::as_const(m_entries)) {
        // The cast passes over separators and placeholders. Each button's state is inverted, not
        // set, so a second call brings the first look back.
        if (auto *b = qobject_cast<QToolButton *>(widgetForAction(a)))
            b->setAutoRaise(!b->autoRaise());
    }
    update();
}

} // namespace mercanta
