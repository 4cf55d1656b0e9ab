#pragma once

#include "explorer/explorerlayout.h"

#include <Qt>

class QPoint;
class QWidget;

namespace mercanta {

// One splitter being dragged: its drag bar shows where it will go and
// follows the mouse along the splitter's axis (across the window for the
// vertical splitter, down it for the horizontal one), 500 twips inside the
// window's outer extent. The layout takes the place at the release.
class SplitterDrag
{
public:
    SplitterDrag(Qt::Orientation orientation, QWidget *bar) : m_orientation(orientation), m_bar(bar) {}

    bool active() const { return m_active; }
    // Where the bar is, in twips along the axis.
    double position() const { return m_position; }

    // The bar appears over the splitter's hit area.
    void begin(const TwipRect &hit);
    // pos is the mouse in the hit area's pixels; from the hit area's start
    // and the window's outer extent along the axis, in twips. Nothing
    // unless a drag began.
    void moveTo(const QPoint &pos, double from, double outerExtent);
    // The bar goes; where it was comes back.
    double end();

private:
    Qt::Orientation m_orientation;
    QWidget *m_bar;
    bool m_active = false;
    double m_position = 0;
};

} // namespace mercanta
