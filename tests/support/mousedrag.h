#pragma once

#include <QApplication>
#include <QPoint>
#include <QTest>
#include <QWidget>

namespace mercanta::test {

// A drag under way: pressed on a control of the explorer; the moves and the
// release go to the control that was pressed, as the mouse grab sends them.
class Drag
{
public:
    Drag(QWidget *source, QPoint from, Qt::MouseButton button = Qt::LeftButton)
        : m_source(source), m_button(button), m_at(from)
    {
        QTest::mousePress(source, button, {}, from);
    }
    ~Drag()
    {
        if (m_pressed)
            release();
    }
    // Far enough to start the drag, staying on the source.
    void start() { moveWithin(m_at + QPoint(QApplication::startDragDistance() + 2, 0)); }
    void moveTo(QWidget *over, QPoint pos) { moveWithin(m_source->mapFromGlobal(over->mapToGlobal(pos))); }
    void release()
    {
        m_pressed = false;
        QTest::mouseRelease(m_source, m_button, {}, m_at);
    }

private:
    void moveWithin(QPoint pos)
    {
        m_at = pos;
        QTest::mouseMove(m_source, pos);
    }

    QWidget *m_source;
    Qt::MouseButton m_button;
    QPoint m_at;
    bool m_pressed = true;
};

} // namespace mercanta::test
