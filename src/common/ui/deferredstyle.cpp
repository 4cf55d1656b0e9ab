#include "common/ui/deferredstyle.h"

#include "common/ui/lazyiconengine.h"

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>


namespace mercanta {

namespace {

// Qt's own styles draw the arrows from these pictures of Qt's, in these
// sizes. Read as what they are, not through QIcon::addFile, which asks every
// picture-format plug-in whether it reads PNG, and so loads them all.
QIcon builtInArrow(const QStyle *base, QStyle::StandardPixmap which, Qt::LayoutDirection direction)
{
    const QString style = base->name();
    if (style != QLatin1String("fusion") && style != QLatin1String("windows"))
        return {};
    const bool horizontal = which == QStyle::SP_ToolBarHorizontalExtensionButton;
    const QString stem = horizontal ? (direction == Qt::RightToLeft ? QStringLiteral("toolbar-ext-h-rtl-")
                                                                    : QStringLiteral("toolbar-ext-h-"))
                                    : QStringLiteral("toolbar-ext-v-");
    const QList<int> sizes = horizontal ? QList<int>{8, 16, 32} : QList<int>{5, 10, 20};
    QIcon icon;
    for (int size : sizes) {
        const QString path = QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1%2.png").arg(stem).arg(size);
        QImageReader reader(path, "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = QFile::exists(path) ? reader.read() : QImage();
        if (image.isNull())
            return {}; // another Qt: the style itself decides
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

// The base style's picture, asked for on first use with the direction the
// caller had: the style chooses a mirrored arrow for right-to-left.
class DeferredStandardIcon : public LazyIconEngine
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

protected:
    QIcon load() override
    {
        if (!m_base)
            return {};
        const QIcon arrow = builtInArrow(m_base, m_which, m_direction);
        if (!arrow.isNull())
            return arrow;
        QStyleOption option;
        option.direction = m_direction;
        return m_base->standardIcon(m_which, &option);
    }

private:
    QPointer<QStyle> m_base;
    QStyle::StandardPixmap m_which;
    Qt::LayoutDirection m_direction;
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
