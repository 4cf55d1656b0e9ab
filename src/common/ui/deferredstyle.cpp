#include "common/ui/deferredstyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <optional>

namespace mercanta {

namespace {

// The base style's picture, asked for on first use with the direction the
// caller had: the style chooses a mirrored arrow for right-to-left.
class DeferredStandardIcon : public QIconEngine
{
public:
    DeferredStandardIcon(QStyle *base, QStyle::StandardPixmap which, Qt::LayoutDirection direction)
        : m_base(base), m_which(which), m_direction(direction)
    {
    }
    QIconEngine *clone() const override
    {
        auto *copy = new DeferredStandardIcon(m_base, m_which, m_direction);
        copy->m_icon = m_icon;
        return copy;
    }
    QString key() const override { return QStringLiteral("mercanta-deferred-standard"); }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return real().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return real().availableSizes(mode, state);
    }
    bool isNull() override { return real().isNull(); }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        real().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return real().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return real().pixmap(size, scale, mode, state);
    }

private:
    QIcon &real()
    {
        if (!m_icon) {
            QStyleOption option;
            option.direction = m_direction;
            m_icon = m_base ? m_base->standardIcon(m_which, &option) : QIcon();
        }
        return *m_icon;
    }

    QPointer<QStyle> m_base;
    QStyle::StandardPixmap m_which;
    Qt::LayoutDirection m_direction;
    std::optional<QIcon> m_icon;
};

class DeferredIconStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption *option, const QWidget *widget) const override
    {
        if (which != SP_ToolBarHorizontalExtensionButton && which != SP_ToolBarVerticalExtensionButton)
            return QProxyStyle::standardIcon(which, option, widget);
        // Without an option the style goes by the application's direction.
        const Qt::LayoutDirection direction = option ? option->direction : QGuiApplication::layoutDirection();
        return QIcon(new DeferredStandardIcon(baseStyle(), which, direction));
    }
};

} // namespace

void deferStyleIcons()
{
    QStyle *current = QApplication::style();
    if (!current || dynamic_cast<DeferredIconStyle *>(current))
        return;
    // A fresh copy of the style in use (the application owns and deletes the
    // current one when replaced).
    QStyle *base = QStyleFactory::create(current->name());
    if (!base)
        return;
    QApplication::setStyle(new DeferredIconStyle(base));
}

} // namespace mercanta
