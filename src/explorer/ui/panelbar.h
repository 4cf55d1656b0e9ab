#pragma once

#include <QHash>
#include <QStatusBar>

class QLabel;

namespace mercanta {

// A status bar of keyed text panels ("Info", "TreeView", ...).
class PanelBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit PanelBar(QWidget *parent = nullptr);

    // A panel of fixed width in pixels, or one that takes the rest (-1).
    void addPanel(const QString &key, int widthPx = -1);
    void setPanelText(const QString &key, const QString &text);
    QString panelText(const QString &key) const;
    void setPanelWidth(const QString &key, int widthPx);
    QLabel *panel(const QString &key) const { return m_panels.value(key); }

private:
    QHash<QString, QLabel *> m_panels;
};

} // namespace mercanta
