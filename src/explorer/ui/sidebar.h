#pragma once

#include <QFrame>
#include <QList>

class QTimer;
class QToolButton;

namespace mercanta {

class CommandActions;

// The explorer's side bar: a button per side bar command. Active, it is a
// narrow strip that slides out while the mouse is over it and back once the
// mouse has left; otherwise it stays out at full width, without its edge lines.
class SideBar : public QFrame
{
    Q_OBJECT
public:
    // Widths in twips: slid in, and out; where the edge lines stand.
    static constexpr double CollapsedWidth = 90;
    static constexpr double FullWidth = 830;
    static constexpr double LineX = 745;

    explicit SideBar(QWidget *parent);

    // The buttons, once; each shows its command's action. The new ones come back.
    QList<QToolButton *> loadButtons(const CommandActions &commands);
    const QList<QToolButton *> &buttons() const { return m_buttons; }

    bool isActive() const { return m_active; }
    bool isOut() const { return m_out; }
    // The width the layout leaves for the bar, in twips.
    double layoutWidth() const { return m_active ? CollapsedWidth : FullWidth; }
    void setActive(bool active);
    // The edge lines' vertical span, in pixels.
    void placeLines(int top, int height);

    // The mouse is over the bar: it slides out, or stays out a while longer.
    void mouseOver();
    void slideOut();
    void slideIn();
    // Slides in once the mouse is no longer over it (the edges count as inside).
    void checkMouse();

protected:
    void enterEvent(QEnterEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QTimer *m_timer;
    QFrame *m_line1;
    QFrame *m_line2;
    QList<QToolButton *> m_buttons;
    bool m_active = true;
    bool m_out = false;
};

} // namespace mercanta
