/*
 * Turns left button presses, moves and releases into three signals, with m_down marking a drag in
 * progress. Moves without a press before them are not reported.
 */
#include "explorer/ui/splitterarea.h"

#include <QMouseEvent>

namespace mercanta {

SplitterArea::SplitterArea(Qt::Orientation orientation, QWidget *parent) : QWidget(parent)
{
    // The orientation is that of the dividing line, so a vertical one gets the cursor for dragging
    // sideways.
    setCursor(orientation == Qt::Vertical ? Qt::SplitHCursor : Qt::SplitVCursor);
}

void SplitterArea::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_down = true;
    emit pressed(event->position().toPoint());
}

void SplitterArea::mouseMoveEvent(QMouseEvent *event)
{
    if (m_down)
        emit moved(event->position().toPoint());
}

void SplitterArea::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing another button during the drag does not end it.
    if (!m_down || event->button() != Qt::LeftButton)
        return;
    m_down = false;
    emit released(event->position().toPoint());
}

} // namespace mercanta
