#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace mercanta {

// The wait pointer for the lifetime of the object; nests.
class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// The normal pointer while a modal window or menu waits for the user inside
// a command; the command's wait pointer comes back afterwards.
class NormalCursor
{
public:
    NormalCursor()
    {
        while (QGuiApplication::overrideCursor()) {
            QGuiApplication::restoreOverrideCursor();
            ++m_lifted;
        }
    }
    ~NormalCursor()
    {
        for (int i = 0; i < m_lifted; ++i)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    NormalCursor(const NormalCursor &) = delete;
    NormalCursor &operator=(const NormalCursor &) = delete;

private:
    int m_lifted = 0;
};

} // namespace mercanta
