#pragma once

#include <thread>

// Reading the system's font configuration takes about as long as building the rest of the window.
// Made first thing in main(), this reads it on a thread of its own while the toolkit connects to
// the display; where the platform has no fontconfig, it does nothing.
class FontSetupAhead
{
public:
    FontSetupAhead();
    ~FontSetupAhead();
    FontSetupAhead(const FontSetupAhead &) = delete;
    FontSetupAhead &operator=(const FontSetupAhead &) = delete;

    // Returns once the configuration is read: call it before the first font is asked for.
    void wait();

private:
    std::thread m_thread;
};
