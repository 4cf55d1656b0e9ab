/*
 * A thread reads the font configuration, then blocks on a promise whose single value decides
 * whether Qt's font families are listed too or the thread simply ends.
 */
#include "app/ui/fontwarmup.h"

#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>

namespace mercanta {

FontWarmUp::FontWarmUp()
{
    m_thread = std::thread([list = m_listFonts.get_future()]() mutable {
        FcInit();
        if (list.get())
            QFontDatabase::families();
    });
}

FontWarmUp::~FontWarmUp()
{
    finish();
}

void FontWarmUp::listFonts()
{
    release(true);
}

void FontWarmUp::finish()
{
    release(false);
    if (m_thread.joinable())
        m_thread.join();
}

void FontWarmUp::release(bool list)
{
    if (m_released)
        return;
    // Set before the promise, which takes one value only: a second set_value() would throw.
    m_released = true;
    m_listFonts.set_value(list);
}

} // namespace mercanta
