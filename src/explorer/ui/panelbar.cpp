/*
 * Keeps a row of text labels in a status bar and reaches them by key. addPanel makes and registers
 * a label; the text and width calls look it up and do nothing for an unknown key.
 */
#include "explorer/ui/panelbar.h"

#include <QLabel>

namespace mercanta {

PanelBar::PanelBar(QWidget *parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
}

void PanelBar::addPanel(const QString &key, int widthPx)
{
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("pnl") + key);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setTextFormat(Qt::PlainText);
    label->setMinimumWidth(0);
    // Zero is a fixed width too, giving an invisible panel; only a negative width gets stretch 1
    // and shares the space left over.
    if (widthPx >= 0)
        label->setFixedWidth(widthPx);
    addWidget(label, widthPx >= 0 ? 0 : 1);
    m_panels.insert(key, label);
}

void PanelBar::setPanelText(const QString &key, const QString &text)
{
    if (QLabel *l = m_panels.value(key))
        l->setText(text);
}

QString PanelBar::panelText(const QString &key) const
{
    const QLabel *l = m_panels.value(key);
    return l ? l->text() : QString();
}

void PanelBar::setPanelWidth(const QString &key, int widthPx)
{
    if (QLabel *l = m_panels.value(key))
        l->setFixedWidth(qMax(0, widthPx));
}

} // namespace mercanta
