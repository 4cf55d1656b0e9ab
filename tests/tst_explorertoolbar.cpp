/*
 * Pins down the layout of the explorer toolbar, place by place, and its switch between raised and
 * flat buttons. Each test builds its own window, CommandActions and toolbar. The expected buttons
 * are the action objects CommandActions hands out, compared by pointer, so a toolbar holding
 * copies of them would fail.
 */
#include "explorer/explorercommand.h"
#include "explorer/ui/commandactions.h"
#include "explorer/ui/explorertoolbar.h"
#include "support/testenv.h"

#include <QAction>
#include <QComboBox>
#include <QTest>
#include <QToolButton>

using namespace mercanta;

class tst_ExplorerToolbar : public QObject
{
    Q_OBJECT

private slots:
    void theEntriesInTheirPlaces()
    {
        QWidget window;
        CommandActions commands(&window);
        ExplorerToolbar toolbar(commands, &window);
        QCOMPARE(toolbar.objectName(), QStringLiteral("tlbExplorer"));
        // Places count from 1 to 23. A number outside that range gives null, and the loop in
        // flatButtons() depends on this to end.
        QCOMPARE(toolbar.entry(0), nullptr);
        QCOMPARE(toolbar.entry(24), nullptr);
        QVERIFY(toolbar.entry(23));
        // 1: the location box in its holder.
        QWidget *holder = toolbar.widgetForAction(toolbar.entry(1));
        QVERIFY(holder);
        QCOMPARE(toolbar.locationBox()->parentWidget(), holder);
        QCOMPARE(toolbar.locationBox()->objectName(), QStringLiteral("cmbExplorer"));
        // These 15 buttons, the location box at 1, the gaps at 3 and 6 and the five separators add
        // up to the 23 places.
        const QList<std::pair<int, Command>> buttons = {
            {2, Command::UpLevel},     {4, Command::Back},      {5, Command::Forward},   {7, Command::Cut},
            {8, Command::Copy},        {9, Command::Paste},     {11, Command::Refresh},  {13, Command::Delete},
            {15, Command::Properties}, {16, Command::Info},      {18, Command::ViewLarge}, {19, Command::ViewSmall},
            {20, Command::ViewList},   {21, Command::ViewDetails}, {23, Command::About}};
        for (const auto &[place, command] : buttons) {
            QCOMPARE(toolbar.entry(place), commands.action(command));
            // Found by its key too.
            QCOMPARE(toolbar.button(toolbarKey(command)), commands.action(command));
            QCOMPARE(toolbar.widgetForAction(toolbar.entry(place))->objectName(), toolbarKey(command));
        }
        for (int place : {10, 12, 14, 17, 22})
            QVERIFY(toolbar.entry(place)->isSeparator());
        for (int place : {3, 6}) // room, no button
            QVERIFY(!qobject_cast<QToolButton *>(toolbar.widgetForAction(toolbar.entry(place))));
        QCOMPARE(toolbar.button(QString()), nullptr);
        QCOMPARE(toolbar.button(QStringLiteral("cmbExplorer")), nullptr);
    }

    void flatButtons()
    {
        QWidget window;
        CommandActions commands(&window);
        ExplorerToolbar toolbar(commands, &window);
        auto raised = [&] {
            QList<bool> out;
            // Walks up to the first null entry. The cast passes over the location box, gaps and
            // separators, which are not tool buttons.
            for (int place = 1; toolbar.entry(place); ++place) {
                if (auto *b = qobject_cast<QToolButton *>(toolbar.widgetForAction(toolbar.entry(place))))
                    out.append(b->autoRaise());
            }
            return out;
        };
        // Comparing whole lists checks the number of buttons together with their state.
        QCOMPARE(raised(), QList<bool>(15, false)); // raised buttons to begin with
        toolbar.toggleFlat();
        QCOMPARE(raised(), QList<bool>(15, true));
        toolbar.toggleFlat();
        QCOMPARE(raised(), QList<bool>(15, false));
    }
};

MERCANTA_TEST_MAIN(tst_ExplorerToolbar)
#include "tst_explorertoolbar.moc"
