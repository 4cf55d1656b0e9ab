#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QPainter>

#include <optional>

namespace mercanta {

// An icon whose picture is made only when it is first needed: load() runs
// once, on the first question that needs the picture itself.
class LazyIconEngine : public QIconEngine
{
public:
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }

protected:
    virtual QIcon load() = 0;
    QIcon &icon()
    {
        if (!m_icon)
            m_icon = load();
        return *m_icon;
    }

    std::optional<QIcon> m_icon;
};

} // namespace mercanta
