#pragma once

#include <string>

namespace halvorin::standalone
{

/** Whether the X display the framework will use (DISPLAY, or ":0.0" when that is
    empty, as the framework chooses) can be opened; when not, problem says why. Kept
    apart from the framework's headers, which clash with Xlib's macros. */
bool canOpenDisplay (std::string& problem);

} // namespace halvorin::standalone
