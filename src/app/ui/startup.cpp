#include "app/ui/startup.h"

#include "common/companyname.h"
#include "common/programinfo.h"
#include "common/settings.h"
#include "common/settingsstore.h"
#include "common/ui/deferredstyle.h"
#include "common/ui/shortdatecheck.h"
#include "common/ui/waitcursor.h"
#include "auxiliary/ui/frmabout.h"
#include "auxiliary/ui/frmsplash.h"
#include "auxiliary/ui/frmtip.h"
#include "common/ui/backupwindows.h"
#include "data/datasource.h"
#include "common/companyrow.h"
#include "data/firstcompanyrow.h"
#include "editors/ui/frmoptions.h"
#include "explorer/ui/frmexplorer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <thread>

namespace mercanta {

namespace {

constexpr int WholeCheckDelayMs = 1500;

} // namespace

Startup::Startup(const QString &programDir, QObject *parent) : QObject(parent)
{
    m_session.programDir = programDir;
}

Startup::~Startup()
{
    if (m_explorer && !m_shutDown)
        shutdown();
    delete m_explorer;
}

QWidget *Startup::tipWindow() const
{
    return m_tip;
}

bool Startup::obtainCompanyName()
{
    if (CompanyName::isStored()) {
        m_session.companyName = CompanyName::stored();
        return true;
    }
    // A name stored empty by an earlier version still has its row of details
    // and counters: the name typed now becomes that row's name.
    const bool adoptEmptyRow = settings::CompanyName.isStored();
    // A database that already names one business (set up by another seat, or
    // brought from another computer) offers that name: another would start a
    // second company row, with counters of its own, beside the first.
    const QString offered = CompanyRow::onlyName(m_session.db());
    QString name;
    {
        const NormalCursor normal; // the splash's hourglass gives way while the user types
        while (name.isEmpty()) {
            bool ok = false;
            const QString typed = QInputDialog::getText(nullptr, QLatin1String(ProgramInfo::title),
                                                        CompanyName::promptText(), QLineEdit::Normal, offered, &ok);
            if (!ok)
                return false; // nothing is stored; the program ends
            name = CompanyName::cleaned(typed);
        }
    }
    if (adoptEmptyRow)
        CompanyRow::adoptUnnamed(m_session.db(), name);
    m_session.companyName = name;
    CompanyName::store(name);
    return true;
}

Startup::Result Startup::start()
{
    // The list of the system's fonts (its configuration read and parsed,
    // some milliseconds) is made on another core while the splash shows and
    // the database opens; the main window, the first to need it, waits only
    // for what is left. It is joined however start-up ends.
    const std::jthread fontList([] { QFontDatabase::families(); });
    deferStyleIcons();
    // The splash stands while the slow steps run.
    auto *splash = new frmSplash();
    splash->show();
    splash->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QPointer<frmSplash> splashGuard(splash);
    auto closeSplash = [&splashGuard] {
        if (splashGuard) {
            splashGuard->close();
            delete splashGuard;
        }
    };

    // The data source and the main connection.
    DataSource::Outcome opened = DataSource::openMain(m_session.programDir);
    if (opened.status == DataSource::Status::NotSetUp) {
        // An empty server database: set up only when the user says so, since
        // it writes to a server others may share.
        if (splashGuard)
            splashGuard->hide();
        QMessageBox ask(QMessageBox::Question, QLatin1String(ProgramInfo::title), DataSource::setUpQuestion(),
                        QMessageBox::Yes | QMessageBox::Close);
        ask.button(QMessageBox::Yes)->setText(QStringLiteral("&Set Up"));
        ask.button(QMessageBox::Close)->setText(QStringLiteral("&End"));
        ask.setDefaultButton(QMessageBox::Yes);
        ask.setEscapeButton(QMessageBox::Close);
        ask.setObjectName(QStringLiteral("setUpServer"));
        if (ask.exec() != QMessageBox::Yes) {
            closeSplash();
            DataSource::closeAll();
            return Result::Cancelled;
        }
        if (splashGuard)
            splashGuard->show();
        const WaitCursor wait;
        opened = DataSource::setUpServer(m_session.programDir);
    }
    if (opened.status == DataSource::Status::ReadOnly) {
        // Nothing could be saved: the user may still look at the data.
        if (splashGuard)
            splashGuard->hide();
        QMessageBox ask(QMessageBox::Question, QLatin1String(ProgramInfo::title), opened.message,
                        QMessageBox::Open | QMessageBox::Close);
        ask.button(QMessageBox::Open)->setText(QStringLiteral("&View Only"));
        ask.button(QMessageBox::Close)->setText(QStringLiteral("&End"));
        ask.setDefaultButton(QMessageBox::Open);
        ask.setEscapeButton(QMessageBox::Close);
        if (ask.exec() != QMessageBox::Open) {
            closeSplash();
            return Result::Failed;
        }
        if (splashGuard)
            splashGuard->show();
        opened = DataSource::openMain(m_session.programDir, DataSource::Access::ViewOnly);
    }
    if (opened.status != DataSource::Status::Ok) {
        closeSplash();
        QMessageBox box(opened.status == DataSource::Status::DriverMissing ? QMessageBox::NoIcon
                        : opened.status == DataSource::Status::Busy        ? QMessageBox::Warning
                                                                           : QMessageBox::Critical,
                        QLatin1String(ProgramInfo::title), opened.message, QMessageBox::Ok);
        box.exec();
        return Result::Failed;
    }

    // The company name in use; without one the program does not start.
    if (!obtainCompanyName()) {
        closeSplash();
        DataSource::closeAll();
        return Result::Cancelled;
    }
    const QString caption = ProgramInfo::mainCaption(m_session.companyName);

    // One copy per user: a second one brings the first forward and ends.
    if (!m_instance.acquire()) {
        closeSplash();
        SingleInstance::activateRunning(caption);
        DataSource::closeAll();
        return Result::AlreadyRunning;
    }

    // The company's row, with its counters, exists before any window can
    // number a document; the options dialog below still opens on a first
    // start. A failure here leaves it to that dialog, as before.
    bool firstStart = false;
    if (!DataSource::isViewOnly())
        firstStart = FirstCompanyRow::ensure(m_session.db(), m_session.companyName, &m_session.events)
                     == FirstCompanyRow::Result::Created;

    // The main window, completed in its fixed order. Its settings are read
    // through one look at the store instead of one each.
    {
        const SettingsStore::Batch oneLook;
        m_explorer = new frmExplorer(m_session);
        m_explorer->installEventFilter(this);
        connect(m_explorer, &frmExplorer::optionsRequested, this, &Startup::showOptions);
        connect(m_explorer, &frmExplorer::aboutRequested, this, [this] { showAbout(true); });
        m_explorer->CreateSideBarButtons();
        m_explorer->AttachImageLists();
        m_explorer->BuildCategoryTree();
        m_explorer->InitializeCombo();
        m_explorer->SetUpMenus();
    }
    m_instance.listen(caption);
    connect(&m_instance, &SingleInstance::activationRequested, this, [this] {
        if (!m_explorer)
            return;
        if (m_explorer->isMinimized())
            m_explorer->showNormal();
        m_explorer->raise();
        m_explorer->activateWindow();
    });

    // The splash gives way to the main window.
    closeSplash();
    m_explorer->show();

    // Every page of the file is read while the user works; damage found is
    // told at once, and the file is left as it is.
    connect(&m_check, &BackgroundCheck::damaged, this, [this](const QString &message) {
        if (!m_explorer || m_shutDown)
            return;
        auto *box = new QMessageBox(QMessageBox::Critical, QLatin1String(ProgramInfo::title), message,
                                    QMessageBox::Ok, m_explorer);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setObjectName(QStringLiteral("damagedDatabase"));
        box->open();
    });
    // It begins once the first screens are drawn, so it does not compete
    // with them for the disk, and a program closed at once does not wait.
    if (!opened.wholeFileChecked && !DataSource::isServer())
        QTimer::singleShot(WholeCheckDelayMs, this, [this] {
            if (!m_shutDown)
                m_check.start(m_session.programDir);
        });

    // What the upgrade of the database changed in the user's documents.
    if (!opened.notice.isEmpty()) {
        QMessageBox told(QMessageBox::NoIcon, QLatin1String(ProgramInfo::title), opened.notice, QMessageBox::Ok,
                         m_explorer);
        told.setDetailedText(opened.noticeDetails);
        told.exec();
    }

    // The first start of each day keeps a backup of the data. (A server's
    // data is the server's to back up: the copy is of the file.)
    if (!DataSource::isServer())
        BackupWindows::automaticAtStart(m_session, m_explorer);

    // The tip of the day.
    if (settings::ShowTipsAtStartup.read()) {
        auto *tip = new frmTip(m_session.programDir, m_explorer);
        tip->setAttribute(Qt::WA_DeleteOnClose);
        tip->show();
        m_tip = tip;
    }

    // Dates should be shown with four-digit years.
    runShortDateCheck(m_explorer, QLocale::system().dateFormat(QLocale::ShortFormat));

    // The company's details are captured before work starts.
    // (Not when viewing only: the dialog could not store them.)
    QSqlError lookupError;
    if (!DataSource::isViewOnly()
        && (firstStart
            || (!CompanyRow::find(m_session.db(), m_session.companyName, &lookupError) && !lookupError.isValid())))
        showOptions();
    return Result::Running;
}

void Startup::showOptions()
{
    if (!m_explorer)
        return;
    // The dialog reads the column order the user has arranged, and the
    // reload afterwards must not write that order over the dialog's choice.
    m_explorer->storeColumnOrder();
    std::unique_ptr<frmOptions> dialog;
    {
        const WaitCursor wait;
        dialog = std::make_unique<frmOptions>(m_session, m_explorer);
    }
    connect(dialog.get(), &frmOptions::companyRenamed, this, [this](const QString &name) {
        m_explorer->showCompanyName();
        // A second copy looks for the window by its new caption.
        m_instance.listen(ProgramInfo::mainCaption(name));
    });
    dialog->exec();
    m_explorer->reloadShownNode();
}

void Startup::showAbout(bool owned)
{
    frmAbout about(owned ? static_cast<QWidget *>(m_explorer) : nullptr);
    about.exec();
}

bool Startup::eventFilter(QObject *watched, QEvent *event)
{
    // The event type first: the explorer's guarded pointer must not be read
    // as the derived type while the window is being destroyed.
    if (event->type() == QEvent::Close && !m_shutDown && watched == m_explorer) {
        shutdown();
        return false; // the window then closes as usual
    }
    return QObject::eventFilter(watched, event);
}

void Startup::shutdown()
{
    m_shutDown = true;
    // The other windows, the most recently opened first.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        QWidget *w = *it;
        if (w != m_explorer && w->isVisible())
            w->close();
    }
    // The placement, unless minimised, and the columns the user moved in
    // the list shown last.
    if (m_explorer) {
        const SettingsStore::Batch oneWrite;
        m_explorer->storePlacement();
        m_explorer->storeColumnOrder();
    }
    // The connections; a check still reading ends first, on its own thread.
    m_check.wait();
    DataSource::closeAll();
}

} // namespace mercanta
