/*
 * Builds a modal dialog of fixed size from measures in twips. The constructor lays a logo, a title
 * and a version over a grey panel as its children, so their positions count from the panel's
 * corner, and puts the OK button on the dialog itself. paintEvent() then draws the separator
 * straight onto the dialog, in the gap between panel and button.
 */
#include "auxiliary/ui/frmabout.h"

#include "common/programinfo.h"
#include "common/twips.h"
#include "common/ui/pictures.h"
#include "common/ui/waitcursor.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace mercanta {

namespace {

constexpr int px(int twips)
{
    return twipsToPixels(twips);
}

} // namespace

frmAbout::frmAbout(QWidget *owner) : QDialog(owner)
{
    WaitCursor wait;
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Mercanta"));
    // CustomizeWindowHint drops the default title bar hints, so only those named here are asked
    // for.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setModal(true);
    // At 15 twips to the pixel this is 368 by 275. The panel below is 362 wide, which leaves (368
    // - 362) / 2 = 3 pixels on either side, the same as its top margin.
    setFixedSize(px(5520), px(4125));

    const qreal dpr = devicePixelRatioF();
    auto *picAbout = new QLabel(this);
    picAbout->setObjectName(QStringLiteral("picAbout"));
    picAbout->setGeometry((width() - px(5430)) / 2, 3, px(5430), px(2550));
    picAbout->setAutoFillBackground(true);
    QPalette grey = picAbout->palette();
    grey.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    picAbout->setPalette(grey);
    picAbout->setPixmap(artwork(QStringLiteral("AboutPanel"), picAbout->size(), dpr));

    auto *imgLogo = new QLabel(picAbout);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setGeometry(0, 0, px(2130), px(1050));
    imgLogo->setFrameShape(QFrame::Box);
    imgLogo->setLineWidth(1);
    imgLogo->setScaledContents(true);
    // The frame must be set before this: contentsRect() leaves out its one-pixel line, so a label
    // of 142 by 70 asks for a picture of 140 by 68.
    imgLogo->setPixmap(artwork(QStringLiteral("Logo"), imgLogo->contentsRect().size(), dpr));

    QFont bold = font();
    bold.setBold(true);
    bold.setPointSizeF(8.25);
    // A copy of the panel's palette with only the text colour changed, taken from the dialog's own
    // palette.
    QPalette onArt = picAbout->palette();
    onArt.setColor(QPalette::WindowText, palette().color(QPalette::HighlightedText));

    lblTitle = new QLabel(picAbout);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setGeometry(px(90), px(1170), px(1860), px(615));
    lblVersion = new QLabel(picAbout);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setGeometry(px(90), px(2085), px(1815), px(225));
    for (QLabel *label : {lblTitle, lblVersion}) {
        label->setFont(bold);
        label->setPalette(onArt);
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setTextFormat(Qt::PlainText);
    }

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(px(135), px(3735), px(1115), px(350));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    lblVersion->setText(QStringLiteral("Version ") + ProgramInfo::versionText());
    lblTitle->setText(QString::fromLatin1(ProgramInfo::title));
}

void frmAbout::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    // The sunken double separator under the panel.
    QPainter p(this);
    // One grey row at 186, then two white rows at 188 and 189; row 187 keeps the dialog's
    // background. The panel ends above them, at 173, and the button starts at 249.
    p.fillRect(QRect(0, px(2790), width(), 1), QColor(0x80, 0x80, 0x80));
    p.fillRect(QRect(0, px(2820), width(), 2), Qt::white);
}

} // namespace mercanta
