#pragma once

#include "data/datasource.h"

#include <QObject>
#include <QString>

class QThread;

namespace mercanta {

// The whole-file check, run on a thread of its own once the program has
// started, so the start does not wait for every page to be read. Its result
// comes back as a signal on the thread that started it; the worker never
// touches a window.
class BackgroundCheck : public QObject
{
    Q_OBJECT
public:
    explicit BackgroundCheck(QObject *parent = nullptr);
    // Waits for a check still running: its connection must end on its own thread.
    ~BackgroundCheck() override;

    void start(const QString &programDir);
    bool isRunning() const;
    void wait();
    // The last check's result, once finished() was sent.
    const DataSource::WholeCheck &result() const { return m_shown; }

signals:
    void damaged(const QString &message);
    void finished();

private:
    QThread *m_thread = nullptr;
    DataSource::WholeCheck m_result; // written by the worker
    DataSource::WholeCheck m_shown;
};

} // namespace mercanta
