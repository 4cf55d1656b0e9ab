/*
 * Builds the tip window in code and fills it from a text file of tips. The constructor lays out
 * the controls, connects them, seeds the random generator and only then loads the file. LoadTips
 * fills m_tips, drawTip moves m_draw on to another number, and DisplayCurrentTip turns that number
 * into the label's text. The "&Next Tip" button enters the same path at drawTip, so the file is
 * not read again.
 */
#include "auxiliary/ui/frmtip.h"

#include "common/settings.h"
#include "common/twips.h"
#include "common/ui/pictures.h"
#include "common/ui/waitcursor.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace mercanta {

namespace {

// Wraps the layout's measures given in twips; numbers used without it, such as the margin of 8,
// are pixels already.
constexpr int px(int twips)
{
    return twipsToPixels(twips);
}


} // namespace

frmTip::frmTip(const QString &programDir, QWidget *owner) : QDialog(owner)
{
    // Held until the constructor returns, so it spans the reading of the tips file as well.
    WaitCursor wait;
    setObjectName(QStringLiteral("frmTip"));
    setWindowTitle(QStringLiteral("Tip of the Day"));
    // CustomizeWindowHint switches off the default title-bar set, leaving just the hints named
    // here: the title and the close button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setModal(false);
    setFixedSize(px(5415), px(3285));

    const int margin = 8;
    auto *picTip = new QFrame(this);
    picTip->setObjectName(QStringLiteral("picTip"));
    picTip->setGeometry(margin, margin, px(3735), px(2715));
    picTip->setFrameShape(QFrame::Panel);
    picTip->setFrameShadow(QFrame::Sunken);
    // A child widget normally lets its parent's background show through; without this the white
    // Window colour set below would not be painted.
    picTip->setAutoFillBackground(true);
    QPalette white = picTip->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    picTip->setPalette(white);

    auto *imgBulb = new QLabel(picTip);
    imgBulb->setObjectName(QStringLiteral("imgBulb"));
    imgBulb->setGeometry(10, 10, 32, 32);
    imgBulb->setPixmap(artwork(QStringLiteral("TipBulb"), QSize(32, 32), devicePixelRatioF()));

    lblHeading = new QLabel(QStringLiteral("Did you know..."), picTip);
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    QFont heading = font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.25);
    lblHeading->setFont(heading);
    lblHeading->setGeometry(50, 10, picTip->width() - 60, 32);

    lblTipText = new QLabel(picTip);
    lblTipText->setObjectName(QStringLiteral("lblTipText"));
    // Keeps the label from guessing at rich text, so a tip that contains something like a tag is
    // shown as written.
    lblTipText->setTextFormat(Qt::PlainText);
    lblTipText->setWordWrap(true);
    lblTipText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblTipText->setGeometry(picTip->width() - px(3255) - 10, 56, px(3255), px(1635));

    // QRect::right() is left + width - 1, hence the + 1. With the frame at 8 and a width of 200 it
    // gives 207, so the buttons start at 207 + 1 + 8 = 216.
    const int right = picTip->geometry().right() + 1 + margin;
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(right, margin, px(1215), px(375));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    cmdNextTip = new QPushButton(QStringLiteral("&Next Tip"), this);
    cmdNextTip->setObjectName(QStringLiteral("cmdNextTip"));
    cmdNextTip->setGeometry(right, margin + px(375) + 6, px(1215), px(375));
    // Buttons in a dialog are auto-default and would take over Enter when focused; with this off,
    // Enter still presses OK.
    cmdNextTip->setAutoDefault(false);
    connect(cmdNextTip, &QPushButton::clicked, this, &frmTip::cmdNextTip_Click);

    auto *imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    const QSize logoBox(px(1335), px(840));
    imgLogo->setGeometry(width() - margin - logoBox.width(), picTip->geometry().bottom() + 1 - logoBox.height(),
                         logoBox.width(), logoBox.height());
    imgLogo->setAlignment(Qt::AlignCenter);
    const QSize logoSize = artworkSize(QStringLiteral("Logo")).scaled(logoBox, Qt::KeepAspectRatio);
    imgLogo->setPixmap(artwork(QStringLiteral("Logo"), logoSize, devicePixelRatioF()));

    chkLoadTipsAtStartup = new QCheckBox(QStringLiteral("&Show Tips at Startup"), this);
    chkLoadTipsAtStartup->setObjectName(QStringLiteral("chkLoadTipsAtStartup"));
    chkLoadTipsAtStartup->setGeometry(margin, picTip->geometry().bottom() + 1 + 6, px(3735),
                                      height() - picTip->geometry().bottom() - 1 - 6 - 2);
    // Connected before the box is ticked: a new box starts unticked, so the tick below emits
    // toggled and reaches the slot.
    connect(chkLoadTipsAtStartup, &QCheckBox::toggled, this, &frmTip::chkLoadTipsAtStartup_Click);
    // Ticking counts as a change: every opening writes "1".
    chkLoadTipsAtStartup->setChecked(true);

    // Must come before LoadTips, which draws at once. A default-constructed generator has a fixed
    // seed and would give the same sequence at every opening.
    m_random.seed(quint32(QDateTime::currentMSecsSinceEpoch()));

    // An empty directory gives an empty path; joined through QDir, it would name a file in the
    // working directory instead.
    const QString path = programDir.isEmpty() ? QString()
                                              : QDir(programDir).filePath(QString::fromLatin1(TipsFileName));
    if (!LoadTips(path))
        lblTipText->setText(missingTipsText());
}

bool frmTip::LoadTips(const QString &path)
{
    if (!readTipsFile(path, &m_tips))
        return false;
    drawTip();
    return true;
}

void frmTip::DisplayCurrentTip()
{
    // Draw numbers count from 1: with five tips, 1 shows m_tips.at(0) and 5 shows m_tips.at(4). A
    // number outside that range leaves the label as it is.
    const int n = m_draw.current();
    if (n >= 1 && n <= m_tips.size())
        lblTipText->setText(m_tips.at(n - 1));
}

void frmTip::drawTip()
{
    m_draw.next(int(m_tips.size()), m_random);
    DisplayCurrentTip();
}

void frmTip::cmdNextTip_Click()
{
    WaitCursor wait;
    drawTip();
}

void frmTip::chkLoadTipsAtStartup_Click(bool checked)
{
    settings::ShowTipsAtStartup.write(checked);
}

} // namespace mercanta
