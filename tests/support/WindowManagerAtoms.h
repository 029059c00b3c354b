#pragma once

#include <X11/Xlib.h>

#include <cstdlib>

namespace halvorin::testing
{

/** A desktop's window manager creates these atoms; the framework only looks them up.
    Xvfb runs no window manager, so a client of ours creates them and stays connected
    (the server forgets atoms when its last client leaves). Returns that connection,
    or nullptr without a display. */
inline ::Display* createWindowManagerAtoms()
{
    const char* displayName = std::getenv ("DISPLAY");
    if (displayName == nullptr || *displayName == '\0')
        return nullptr;
    ::Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return nullptr;
    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                              "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
                              "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN", "_MOTIF_WM_HINTS",
                              "_NET_FRAME_EXTENTS", "_NET_WM_ALLOWED_ACTIONS", "_NET_WORKAREA", "XdndAware" })
        XInternAtom (display, name, False);
    XSync (display, False);
    return display;
}

} // namespace halvorin::testing
