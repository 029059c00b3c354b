/*
 * Opens the X display the framework would connect to, then closes it at once, and on failure says
 * whether a set DISPLAY failed or the ":0.0" fallback failed.
 */
#include "StandaloneDisplay.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace halvorin::standalone
{

bool canOpenDisplay (std::string& problem)
{
    const char* variable = std::getenv ("DISPLAY");
    // An unset DISPLAY and an empty one both fall back to ":0.0".
    const std::string name = variable != nullptr && *variable != '\0' ? variable : ":0.0";
    if (Display* display = XOpenDisplay (name.c_str()))
    {
        XCloseDisplay (display);
        return true;
    }
    problem = variable != nullptr && *variable != '\0' ? "cannot open the X display '" + name + "'"
                                                       : "no X display (DISPLAY is not set, and '" + name + "' cannot be opened)";
    return false;
}

} // namespace halvorin::standalone
