#pragma once

#include "explorer/ui/frmexplorer.h"

#include <utility>

namespace mercanta {

// Holds the list still while a command of the explorer writes or shows
// sheets. The command decides at its end: takePending() says whether a
// stored change touched the list meanwhile; what is not taken is dropped,
// for commands that refresh by their own rule.
class frmExplorer::RefreshHold
{
public:
    explicit RefreshHold(frmExplorer &w) : m_w(w) { ++m_w.m_refreshHold; }
    ~RefreshHold()
    {
        if (--m_w.m_refreshHold == 0)
            m_w.m_refreshPending = false;
    }
    RefreshHold(const RefreshHold &) = delete;
    RefreshHold &operator=(const RefreshHold &) = delete;

    bool takePending() { return std::exchange(m_w.m_refreshPending, false); }

private:
    frmExplorer &m_w;
};

} // namespace mercanta
