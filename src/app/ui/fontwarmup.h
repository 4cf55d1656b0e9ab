#pragma once

#include <future>
#include <thread>

namespace mercanta {

// Reading and parsing the system's font configuration is the longest single
// step of a start, and the main window is the first to need it. It needs no
// Qt, so it begins on another core before the application object exists;
// Qt's own list of the fonts follows on the same thread once that object is
// there. The first window that measures text waits only for what is left.
class FontWarmUp
{
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp &) = delete;
    FontWarmUp &operator=(const FontWarmUp &) = delete;

    // The QGuiApplication exists: Qt's list of the fonts may follow.
    void listFonts();
    // Waits for the thread; before the application object goes.
    void finish();

private:
    void release(bool list);

    std::promise<bool> m_listFonts;
    bool m_released = false;
    std::thread m_thread;
};

} // namespace mercanta
