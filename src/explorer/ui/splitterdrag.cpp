/*
 * Moves a marker bar along one axis during a splitter drag, from begin through moveTo to end.
 * Positions are kept in twips and turned into pixels only for the widget.
 */
#include "explorer/ui/splitterdrag.h"

#include <QPoint>
#include <QWidget>

namespace mercanta {

void SplitterDrag::begin(const TwipRect &hit)
{
    const bool vertical = m_orientation == Qt::Vertical;
    // Starting from the hit area means a press released without a move returns the splitter's old
    // place.
    m_position = vertical ? hit.left : hit.top;
    // Half as thick as the hit area and 20 twips shorter: 60 by 500 gives a vertical bar of 30 by
    // 480.
    m_bar->setGeometry(toPixels(vertical ? TwipRect{hit.left, hit.top, hit.width / 2, hit.height - 20}
                                         : TwipRect{hit.left, hit.top, hit.width - 20, hit.height / 2}));
    m_bar->show();
    m_bar->raise();
    m_active = true;
}

void SplitterDrag::moveTo(const QPoint &pos, double from, double outerExtent)
{
    if (!m_active)
        return;
    const bool vertical = m_orientation == Qt::Vertical;
    m_position = splitterDragPosition(from, pixelsToTwips(vertical ? pos.x() : pos.y()), outerExtent);
    if (vertical)
        m_bar->move(twipsToPixels(m_position), m_bar->y());
    else
        m_bar->move(m_bar->x(), twipsToPixels(m_position));
}

double SplitterDrag::end()
{
    m_bar->hide();
    m_active = false;
    return m_position;
}

} // namespace mercanta
