#include "platform/fontsetup.h"

#ifdef CORVANA_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif
#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

FontSetupAhead::FontSetupAhead()
{
#ifdef CORVANA_HAVE_FONTCONFIG
    // Qt's own call finds the configuration loaded and uses it.
    m_thread = std::thread([] { FcInit(); });
#ifdef __linux__
    // Left to itself, Linux often runs the new thread on this thread's processor for its first
    // milliseconds, and the window waits for it (4 ms of its 40, measured): it runs on the others.
    cpu_set_t processors;
    const int here = sched_getcpu();
    if (here >= 0 && sched_getaffinity(0, sizeof processors, &processors) == 0 && CPU_COUNT(&processors) > 1) {
        CPU_CLR(here, &processors);
        pthread_setaffinity_np(m_thread.native_handle(), sizeof processors, &processors);
    }
#endif
#endif
}

FontSetupAhead::~FontSetupAhead()
{
    wait();
}

void FontSetupAhead::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}
