#pragma once

/** The atoms a window manager creates. JUCE looks them up without creating them and then asks
    for properties under the missing ones, which a bare X server answers with BadAtom: a test
    display without a window manager interns these first, as a desktop would have. */
namespace WindowManagerAtoms
{
inline constexpr const char* names[] = { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
                                         "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN", "_NET_FRAME_EXTENTS",
                                         "_NET_WORKAREA", "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_WINDOW_TYPE_NORMAL",
                                         "_NET_WM_WINDOW_TYPE_COMBO", "_XEMBED", "_XEMBED_INFO" };
} // namespace WindowManagerAtoms
