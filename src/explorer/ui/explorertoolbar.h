#pragma once

#include <QList>
#include <QToolBar>

class QComboBox;

namespace mercanta {

class CommandActions;

// The explorer's toolbar: 23 entries in fixed places, the location box
// first. Its buttons are the commands' own actions, each named by the
// toolbar's key for its command.
class ExplorerToolbar : public QToolBar
{
    Q_OBJECT
public:
    ExplorerToolbar(const CommandActions &commands, QWidget *parent);

    QComboBox *locationBox() const { return m_locationBox; }
    // An entry by its 1-based place, or a button by its key; null for none.
    QAction *entry(int index) const;
    QAction *button(const QString &key) const;
    // "Enable New Explorer": raised buttons become flat, flat ones raised.
    void toggleFlat();

private:
    QList<QAction *> m_entries;
    QComboBox *m_locationBox = nullptr;
};

} // namespace mercanta
