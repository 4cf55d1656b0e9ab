/*
 * Runs one whole-file check at a time on a worker thread and reports back through signals. When
 * the thread ends, m_result is copied to m_shown and damaged, if it applies, is sent before
 * finished. wait() blocks until the worker ends and frees the thread object.
 */
#include "data/backgroundcheck.h"

#include <QThread>

namespace mercanta {

BackgroundCheck::BackgroundCheck(QObject *parent) : QObject(parent) {}

BackgroundCheck::~BackgroundCheck()
{
    wait();
}

void BackgroundCheck::start(const QString &programDir)
{
    if (isRunning())
        return;
    // A thread that has ended is still held in m_thread; this frees it before a new one takes its
    // place.
    wait();
    m_thread = QThread::create([this, programDir] { m_result = DataSource::checkWholeFile(programDir); });
    // The thread's end is delivered through this object's own thread, after
    // the result was written.
    connect(m_thread, &QThread::finished, this, [this] {
        m_shown = m_result;
        if (m_shown.result == DataSource::WholeCheck::Result::Damaged)
            emit damaged(m_shown.message);
        emit finished();
    });
    m_thread->setObjectName(QStringLiteral("wholecheck"));
    m_thread->start(QThread::LowPriority);
}

bool BackgroundCheck::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

void BackgroundCheck::wait()
{
    if (!m_thread)
        return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

} // namespace mercanta
