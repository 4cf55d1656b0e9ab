#pragma once

#include "common/session.h"
#include "app/singleinstance.h"
#include "data/backgroundcheck.h"
#include "explorer/ui/frmexplorer.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QWidget;

namespace mercanta {



// The program's life: the start-up sequence, the windows it opens from the
// main window, and the closing sequence when the main window closes.
class Startup : public QObject
{
    Q_OBJECT
public:
    explicit Startup(const QString &programDir, QObject *parent = nullptr);
    ~Startup() override;

    enum class Result {
        Running,        // the main window is shown
        AlreadyRunning, // another copy was brought forward; end quietly
        Cancelled,      // the user gave no company name; nothing was stored
        Failed,         // the database could not be used; the user was told
    };
    Result start();

    Session &session() { return m_session; }
    frmExplorer *explorer() const { return m_explorer; }
    QWidget *tipWindow() const;

    void showOptions();
    void showAbout(bool owned);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool obtainCompanyName();
    void shutdown();

    Session m_session;
    SingleInstance m_instance;
    BackgroundCheck m_check;
    QPointer<frmExplorer> m_explorer;
    QPointer<QWidget> m_tip;
    bool m_shutDown = false;
};

} // namespace mercanta
