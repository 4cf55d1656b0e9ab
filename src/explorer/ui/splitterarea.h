#pragma once

#include <QWidget>

namespace mercanta {

// An invisible hit area that reports the mouse while a splitter is dragged;
// positions are in the area's own pixels.
class SplitterArea : public QWidget
{
    Q_OBJECT
public:
    explicit SplitterArea(Qt::Orientation orientation, QWidget *parent = nullptr);

signals:
    void pressed(const QPoint &pos);
    void moved(const QPoint &pos);
    void released(const QPoint &pos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_down = false;
};

} // namespace mercanta
