#include "platform/fontsetup.h"

#ifdef CORVANA_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

FontSetupAhead::FontSetupAhead()
{
#ifdef CORVANA_HAVE_FONTCONFIG
    // Qt's own call finds the configuration loaded and uses it.
    m_thread = std::thread([] { FcInit(); });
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
