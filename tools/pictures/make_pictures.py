#!/usr/bin/env python3
"""Draws every picture the interface names, in one line style, and writes them into resources/.

Each picture is an SVG on a 24-unit square: round-capped strokes of 1.8 units, one ink per use
(dark on the light menus and lists, white on the dark bars), red for "off" and a stroke through
it, amber for hands and rewards. SVG names are written as they are; PNG and GIF names are
rendered from the same drawings by render.cpp (built here with the system's Qt).

Usage: tools/pictures/make_pictures.py [SOURCE_DIR]
"""
import os
import subprocess
import sys
import tempfile

INK = "#4a5160"      # on light surfaces
PALE = "#a3a9b4"     # the "student" variants and disabled looks
WHITE = "#ffffff"    # on the dark bars
RED = "#e5484d"
GREEN = "#30a46c"
AMBER = "#f5a524"
BLUE = "#3e7bfa"

# Glyphs: SVG fragments drawn with the current stroke colour (currentColor).
G = {
    "mic": '<rect x="9" y="3" width="6" height="11" rx="3"/><path d="M5.5 11a6.5 6.5 0 0 0 13 0M12 17.5V21M8.5 21h7"/>',
    "camera": '<rect x="3" y="6.5" width="12.5" height="11" rx="2"/><path d="M15.5 10.5l5-3v9l-5-3z"/>',
    "speaker": '<path d="M4 9.5h3.5L12 5.5v13l-4.5-4H4z"/><path d="M15.5 9a4 4 0 0 1 0 6M18 6.5a7.5 7.5 0 0 1 0 11"/>',
    "chat": '<path d="M4 5.5h16v10.5H10l-4.5 3.5V16H4z"/><path d="M8 10.5h.01M12 10.5h.01M16 10.5h.01"/>',
    "hand": '<path d="M8 12V6.5a1.5 1.5 0 0 1 3 0V11M11 10.5V5a1.5 1.5 0 0 1 3 0v5.5M14 10.5V6.5a1.5 1.5 0 0 1 3 0'
            'V14a6.5 6.5 0 0 1-6.5 6.5c-2.5 0-4-1.3-5.3-3.3L3.6 14.6a1.4 1.4 0 0 1 2.3-1.6L8 15"/>',
    "hand_down": '<path d="M8 12v5.5a1.5 1.5 0 0 0 3 0V13M11 13.5V19a1.5 1.5 0 0 0 3 0v-5.5M14 13.5v4a1.5 1.5 0 0 0 3 0'
                 'V10A6.5 6.5 0 0 0 10.5 3.5C8 3.5 6.5 4.8 5.2 6.8L3.6 9.4a1.4 1.4 0 0 0 2.3 1.6L8 9"/>',
    "pen_key": '<path d="M4 20l1-4.5L15.5 5l3.5 3.5L8.5 19z"/><path d="M13.5 7l3.5 3.5"/>',
    "star": '<path d="M12 3.5l2.6 5.4 5.9.8-4.3 4.1 1 5.8L12 16.8l-5.2 2.8 1-5.8-4.3-4.1 5.9-.8z"/>',
    "gift": '<rect x="4" y="9" width="16" height="11" rx="1.5"/><path d="M3 9h18M12 9v11M12 9c-1.5-4-6-4.5-6-2s4 2 6 2'
            'c1.5-4 6-4.5 6-2s-4 2-6 2"/>',
    "person": '<circle cx="12" cy="8" r="3.8"/><path d="M4.5 20.5c.8-4 3.7-6 7.5-6s6.7 2 7.5 6"/>',
    "people": '<circle cx="9" cy="8.5" r="3.3"/><path d="M2.5 20c.6-3.6 3.1-5.5 6.5-5.5s5.9 1.9 6.5 5.5"/>'
              '<path d="M15.5 5.4a3.3 3.3 0 0 1 0 6.3M17.5 14.8c2.2.6 3.6 2.4 4 5.2"/>',
    "crown": '<path d="M4 17.5l-1-10 5 4 4-6 4 6 5-4-1 10z"/><path d="M4 20.5h16"/>',
    "stage_down": '<path d="M4 19.5h16"/><path d="M12 4v11M7.5 10.5L12 15l4.5-4.5"/>',
    "stage_down_all": '<path d="M3 19.5h18"/><path d="M8 4v11M4.5 11.5L8 15l3.5-3.5M16 4v11M12.5 11.5L16 15l3.5-3.5"/>',
    "grid": '<rect x="4" y="4" width="7" height="7" rx="1"/><rect x="13" y="4" width="7" height="7" rx="1"/>'
            '<rect x="4" y="13" width="7" height="7" rx="1"/><rect x="13" y="13" width="7" height="7" rx="1"/>',
    "reset": '<path d="M5 12a7 7 0 1 0 2.1-5M5 4v4h4"/>',
    "skin": '<path d="M8 4l-4.5 3 2 4 2-1V20h9V10l2 1 2-4L16 4c-.5 1.5-2 2.5-4 2.5S8.5 5.5 8 4z"/>',
    "rename": '<path d="M4 20l1-4.5L15.5 5l3.5 3.5L8.5 19z"/><path d="M13 20h7"/>',
    "kick": '<circle cx="10" cy="8" r="3.5"/><path d="M3.5 20c.7-3.8 3.3-5.8 6.5-5.8 1.3 0 2.5.3 3.5.9M15.5 15.5l5 5M20.5 15.5l-5 5"/>',
    "invite": '<circle cx="10" cy="8" r="3.5"/><path d="M3.5 20c.7-3.8 3.3-5.8 6.5-5.8s5.8 2 6.5 5.8M18.5 7v6M15.5 10h6"/>',
    "record": '<circle cx="12" cy="12" r="8"/><circle cx="12" cy="12" r="3.5" fill="currentColor"/>',
    "stop": '<circle cx="12" cy="12" r="8"/><rect x="9" y="9" width="6" height="6" rx="1" fill="currentColor"/>',
    "pause": '<circle cx="12" cy="12" r="8"/><path d="M10 9v6M14 9v6"/>',
    "play": '<circle cx="12" cy="12" r="8"/><path d="M10.5 8.8l5 3.2-5 3.2z" fill="currentColor"/>',
    "live": '<circle cx="12" cy="12" r="2.2" fill="currentColor"/><path d="M8.2 8.2a5.4 5.4 0 0 0 0 7.6M15.8 8.2a5.4 5.4 0 0 1 0 7.6'
            'M5.4 5.4a9.3 9.3 0 0 0 0 13.2M18.6 5.4a9.3 9.3 0 0 1 0 13.2"/>',
    "gear": '<circle cx="12" cy="12" r="3"/><path d="M12 3.5v2.2M12 18.3v2.2M3.5 12h2.2M18.3 12h2.2M6 6l1.6 1.6M16.4 16.4L18 18'
            'M6 18l1.6-1.6M16.4 7.6L18 6"/><circle cx="12" cy="12" r="6.3"/>',
    "link": '<path d="M10 14a4 4 0 0 0 5.7 0l3-3a4 4 0 0 0-5.7-5.7l-1 1M14 10a4 4 0 0 0-5.7 0l-3 3a4 4 0 0 0 5.7 5.7l1-1"/>',
    "notes": '<rect x="5" y="3.5" width="14" height="17" rx="2"/><path d="M8.5 8h7M8.5 12h7M8.5 16h4"/>',
    "phone": '<path d="M6.5 3.5h3l1.5 4-2 1.5a11 11 0 0 0 6 6l1.5-2 4 1.5v3a2 2 0 0 1-2 2A16.5 16.5 0 0 1 4.5 5.5a2 2 0 0 1 2-2z"/>',
    "expand": '<path d="M4 9V4h5M20 9V4h-5M4 15v5h5M20 15v5h-5"/>',
    "collapse": '<path d="M9 4v5H4M15 4v5h5M9 20v-5H4M15 20v-5h5"/>',
    "computer": '<rect x="3" y="4.5" width="18" height="12" rx="1.5"/><path d="M8.5 20h7M12 16.5V20"/>',
    "cloud": '<path d="M7 18.5a4.5 4.5 0 0 1-.6-9A6 6 0 0 1 18 9a4.7 4.7 0 0 1-.5 9.5z"/>',
    "class": '<path d="M2.5 9L12 4.5 21.5 9 12 13.5z"/><path d="M6.5 11v5c1.5 1.8 3.5 2.7 5.5 2.7s4-.9 5.5-2.7v-5"/>',
    "info": '<circle cx="12" cy="12" r="8.5"/><path d="M12 11v5.5M12 7.5h.01"/>',
    "help": '<circle cx="12" cy="12" r="8.5"/><path d="M9.5 9.5a2.5 2.5 0 1 1 3.5 2.3c-.7.3-1 .9-1 1.7M12 16.5h.01"/>',
    "check": '<path d="M5 12.5l4.5 4.5L19 7.5"/>',
    "close": '<path d="M6.5 6.5l11 11M17.5 6.5l-11 11"/>',
    "search": '<circle cx="10.5" cy="10.5" r="6"/><path d="M15 15l5 5"/>',
    "none": '<circle cx="12" cy="12" r="8"/><path d="M6.5 17.5l11-11"/>',
    "share": '<rect x="3" y="4.5" width="18" height="12" rx="1.5"/><path d="M8.5 20h7M12 13.5V8M9.5 10.5L12 8l2.5 2.5"/>',
    "apps": '<circle cx="7" cy="7" r="2.5"/><circle cx="17" cy="7" r="2.5"/><circle cx="7" cy="17" r="2.5"/><circle cx="17" cy="17" r="2.5"/>',
    "more": '<path d="M6 12h.01M12 12h.01M18 12h.01" stroke-width="3"/>',
    "arrow_up": '<path d="M7 14.5l5-5 5 5"/>',
    "zoom": '<circle cx="10.5" cy="10.5" r="6"/><path d="M15 15l5 5M8 10.5h5M10.5 8v5"/>',
    "reload": '<path d="M19 12a7 7 0 1 1-2.1-5M19 4v4h-4"/>',
    "network": '<path d="M2.5 9a14 14 0 0 1 19 0M5.5 12.5a9.5 9.5 0 0 1 13 0M8.7 16a4.7 4.7 0 0 1 6.6 0M12 19.5h.01"/>',
    "headset": '<path d="M4.5 15v-3a7.5 7.5 0 0 1 15 0v3"/><rect x="3.5" y="13.5" width="4" height="6" rx="1.5"/>'
               '<rect x="16.5" y="13.5" width="4" height="6" rx="1.5"/>',
    "minimize": '<path d="M5 12h14"/>',
    "trash": '<path d="M4.5 7h15M9.5 7V4.5h5V7M6.5 7l1 13h9l1-13M10 11v5M14 11v5"/>',
    "placeholder": '',
    "pointer": '<path d="M6 3.5l12 7.5-5.5 1.2 3.2 6.3-2.4 1.2-3.2-6.3L6 17.5z"/>',
    "select": '<path d="M4 8V4h4M16 4h4v4M20 16v4h-4M8 20H4v-4"/><path d="M10 9l7 4-3 .7 1.8 3.3-1.4.7-1.8-3.3L10 16.5z"/>',
    "text": '<path d="M5 6V4.5h14V6M12 4.5v15M9 19.5h6"/>',
    "eraser": '<path d="M14.5 4.5l5 5-9 9H6l-2.5-2.5z"/><path d="M9.5 9.5l5 5M10.5 18.5H20"/>',
    "copy": '<rect x="8.5" y="8.5" width="11" height="11" rx="1.5"/><path d="M15.5 8.5V5a1.5 1.5 0 0 0-1.5-1.5H5'
            'A1.5 1.5 0 0 0 3.5 5v9A1.5 1.5 0 0 0 5 15.5h3.5"/>',
    "caret_up": '<path d="M8 14l4-4 4 4"/>',
    "gallery": '<rect x="3.5" y="5" width="7.5" height="6" rx="1"/><rect x="13" y="5" width="7.5" height="6" rx="1"/>'
               '<rect x="3.5" y="13" width="7.5" height="6" rx="1"/><rect x="13" y="13" width="7.5" height="6" rx="1"/>',
    "warning": '<path d="M12 3.5l9 16H3z"/><path d="M12 10v4.5M12 17h.01"/>',
}


def strike(colour):
    return '<path d="M4 4l16 16" stroke="%s"/>' % colour


def badge(colour=RED):
    return '<circle cx="19" cy="5" r="3.2" fill="%s" stroke="none"/>' % colour


def svg(body, ink, size=24, view=(24, 24)):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d" fill="none" '
            'stroke="%s" color="%s" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round">%s</svg>\n'
            % (size, size * view[1] // view[0], view[0], view[1], ink, ink, body))


def close_sprite():
    """The image preview's close button: four faces of 16 x 17 stacked (idle, under the pointer,
    pressed, disabled), a white cross on a grey disc that reads on the preview's dark frame."""
    faces = []
    for k, (fill, opacity) in enumerate((("#5a5f69", 1), ("#7a808c", 1), ("#3c4049", 1), ("#5a5f69", 0.4))):
        y = 17 * k + 8.5
        faces.append('<g opacity="%s"><circle cx="8" cy="%.1f" r="7.5" fill="%s" stroke="none"/>'
                     '<path d="M5 %.1fl6 6M11 %.1fl-6 6" stroke-width="1.6"/></g>' % (opacity, y, fill, y - 3, y - 3))
    return "".join(faces)


# Pictures drawn on a view of their own size instead of the 24-unit square: name -> (width, height).
VIEWS = {"resources/ui/theme1/annotate/icon_close.png": (16, 68)}


def disc(body, fill, ink=WHITE, inset=True):
    """A glyph on a coloured disc: the look of the buttons of a list row and the video tiles."""
    scaled = '<g transform="translate(4.2 4.2) scale(0.65)">%s</g>' % body if inset else body
    return '<circle cx="12" cy="12" r="11" fill="%s" stroke="none"/><g stroke="%s" color="%s">%s</g>' % (fill, ink, ink, scaled)


def spinner_frames(ink, count=8):
    frames = []
    for i in range(count):
        dots = []
        for k in range(8):
            opacity = 0.25 + 0.75 * (((k - i) % 8) / 7.0)
            dots.append('<circle cx="12" cy="4.5" r="1.9" fill="%s" stroke="none" opacity="%.2f" '
                        'transform="rotate(%d 12 12)"/>' % (ink, opacity, k * 45))
        frames.append("".join(dots))
    return frames


def pictures():
    """name -> (svg body, ink, (width, height) of a rendered file or None)."""
    p = {}

    def add(name, body, ink=INK, size=None):
        p[name] = (body, ink, size)

    # Participants list: dark for the teacher's rows, pale for a student's, red when off.
    roster = "resources/ui/res/roster/"
    for key, glyph in (("mute", "mic"), ("camera", "camera"), ("forbid", "chat"), ("authorize", "pen_key")):
        on_is_off = key in ("forbid",)  # "forbid on" means the chat is muted
        for state in ("on", "off"):
            off = (state == "off") != on_is_off
            for suffix, ink in (("", INK), ("_student", PALE)):
                body = G[glyph] + (strike(RED) if off else "")
                add(roster + "%s_%s%s.svg" % (key, state, suffix), body, RED if off and not suffix else ink)
    add(roster + "prize.svg", G["star"], AMBER)
    add(roster + "prize_student.svg", G["star"], PALE)
    add(roster + "handup_on.svg", G["hand"], AMBER)
    add(roster + "handup_off.svg", G["hand"], PALE)
    add(roster + "handup_off_self.svg", G["hand"], INK)
    add(roster + "none.svg", "", INK)
    add(roster + "help.svg", G["help"], INK)
    add(roster + "search_hint.svg", G["search"], PALE)
    add(roster + "search_cancel.svg", G["close"], PALE)
    # The list's control buttons, drawn by the style sheet.
    for name, glyph in (("ctrl_camera_reset", "camera"), ("ctrl_mute_all", "mic"), ("ctrl_unmute_all", "mic"),
                        ("ctrl_downstage_all", "stage_down_all"), ("ctrl_hands_down", "hand_down"),
                        ("ctrl_lock", "class"), ("ctrl_reclaim", "crown"), ("ctrl_rename", "rename")):
        body = G[glyph]
        if name == "ctrl_mute_all":
            body += strike(RED)
        add(roster + name + ".svg", body)
        add(roster + name + "_hover.svg", body, BLUE)
        add(roster + name + "_disabled.svg", body, PALE)

    # The device a participant joined with (the row's "os" property: 0 Windows, 1 iPhone, 2 iPad,
    # 3 Android, 4 Android pad, 5 Mac, 6 SIP, 7 web, 100 other).
    tablet = '<rect x="5" y="3" width="14" height="18" rx="2"/><path d="M11 18h2"/>'
    handset = '<rect x="7" y="3" width="10" height="18" rx="2"/><path d="M11 18h2"/>'
    web = '<circle cx="12" cy="12" r="8.5"/><path d="M3.5 12h17M12 3.5c2.5 2.4 3.5 5.2 3.5 8.5s-1 6.1-3.5 8.5' \
          'M12 3.5C9.5 5.9 8.5 8.7 8.5 12s1 6.1 3.5 8.5"/>'
    for os_type, body in (("0", G["computer"]), ("1", handset), ("2", tablet), ("3", handset), ("4", tablet),
                          ("5", G["computer"]), ("6", G["phone"]), ("7", web), ("100", G["help"])):
        add(roster + "device_%s.svg" % os_type, body, PALE)
    add(roster + "more.svg", G["more"])
    add(roster + "more_hover.svg", G["more"], BLUE)
    # A background of one's own is added by the last square of the settings' list.
    add("resources/ui/res/settings/add_background.svg", '<path d="M12 6v12M6 12h12"/>', PALE)
    add("resources/ui/res/settings/add_background_hover.svg", '<path d="M12 6v12M6 12h12"/>', BLUE)
    add("resources/ui/res/settings/info.svg", G["info"], PALE)
    add("resources/ui/res/settings/info_hover.svg", G["info"], BLUE)
    # The meeting window's title bar.
    title = "resources/ui/res/titlebar/"
    for name, body in (("more", G["more"]), ("minimize", G["minimize"]),
                       ("maximize", '<rect x="5" y="5" width="14" height="14" rx="1.5"/>'),
                       ("restore", '<rect x="5" y="8" width="11" height="11" rx="1.5"/><path d="M8 5h11v11"/>'),
                       ("close", G["close"]), ("skin", G["skin"]), ("fullscreen", G["expand"])):
        add(title + name + ".svg", body)
        add(title + name + "_hover.svg", body, RED if name == "close" else BLUE)

    # The meeting window's bottom bar.
    bar = "resources/ui/res/toolbar/"
    for name, body in (("mic_on", G["mic"]), ("mic_off", G["mic"] + strike(RED)), ("video_on", G["camera"]),
                       ("video_off", G["camera"] + strike(RED)), ("share", G["share"]),
                       ("share_stop", G["share"] + strike(RED)), ("participants", G["people"]),
                       ("chat", G["chat"]), ("invite", G["invite"]), ("record", G["record"]),
                       ("live", G["live"]), ("more", G["more"]), ("breakout", G["grid"])):
        add(bar + name + ".svg", body)
    # The arrow beside a bar button that opens its menu: dark on the light bars, white on the dark.
    add(bar + "menu_arrow.svg", G["caret_up"])
    add(bar + "menu_arrow_white.svg", G["caret_up"], WHITE)

    # The class's board tools down the side bar, blue while one is chosen; and a student's hand,
    # on a disc so that it reads over any video.
    side = "resources/ui/res/sidebar/"
    for name, glyph in (("mouse", "pointer"), ("selection", "select"), ("pen", "pen_key"), ("text", "text"),
                        ("eraser", "eraser"), ("delete", "trash"), ("screenshot", "zoom"), ("laser", "live"),
                        ("cloud", "cloud"), ("toolbox", "apps"), ("roster", "people")):
        add(side + name + ".svg", G[glyph])
        add(side + name + "_checked.svg", G[glyph], BLUE)
    # The board's eraser sizes and its clear button, white on their dark pop-up.
    eraser = "resources/ui/res/tools/eraser/"
    for name, radius in (("small", 3), ("middle", 5), ("big", 7.5)):
        add(eraser + name + ".svg", '<circle cx="12" cy="12" r="%s" fill="currentColor" stroke="none"/>' % radius, WHITE)
    add(eraser + "clear.svg", G["trash"], WHITE)
    # The chat dialog's title bar.
    chat = "resources/ui/res/chat/"
    for name, body in (("mute_all", G["chat"]), ("mute_all_on", G["chat"] + strike(RED)), ("reload", G["reload"]),
                       ("minimize", G["minimize"]), ("maximize", '<rect x="5" y="5" width="14" height="14" rx="1.5"/>'),
                       ("restore", '<rect x="5" y="8" width="11" height="11" rx="1.5"/><path d="M8 5h11v11"/>'),
                       ("close", G["close"])):
        add(chat + name + ".svg", body)
    # The network's quality in the class details, and the share mark on the sharer's green strip.
    for word, ink in (("good", GREEN), ("weak", AMBER), ("bad", RED)):
        add("resources/ui/res/classroom/network_%s.svg" % word, G["network"], ink)
    add("resources/ui/res/classroom/network_break.svg", G["network"] + strike(RED), PALE)
    add(bar + "share_white.svg", G["share"], WHITE)
    hand = "resources/ui/res/classroom/"
    add(hand + "hand_down.svg", disc(G["hand"], "#ffffff", INK))
    add(hand + "hand_up.svg", disc(G["hand"], AMBER))
    # The tab over the class's bottom bar: a chevron down hides the bar, up brings it back.
    add(hand + "bar_hide.svg", '<path d="M7 9.5l5 5 5-5"/>')
    add(hand + "bar_show.svg", G["arrow_up"])
    add("resources/ui/res/common/" + "search.svg", G["search"], PALE)
    add("resources/ui/res/common/" + "copy.svg", G["copy"], INK)
    add("resources/ui/res/common/" + "copy_hover.svg", G["copy"], BLUE)

    # Menus (light).
    menu = "resources/ui/res/menu/"
    table = {
        "reset_view": G["reset"], "reward": G["star"], "authorize_on": G["pen_key"],
        "authorize_off": G["pen_key"] + strike(RED), "downstage": G["stage_down"],
        "downstage_all": G["stage_down_all"], "grid": G["grid"], "speaker": G["speaker"], "skin": G["skin"],
        "all_mic_on": G["people"] + '<g transform="translate(12 10) scale(.5)">%s</g>' % G["mic"],
        "all_mic_off": G["people"] + strike(RED), "mic_off": G["mic"] + strike(RED), "mic_on": G["mic"],
        "video_on": G["camera"], "video_off": G["camera"] + strike(RED), "change_name": G["rename"],
        "set_host": G["crown"], "set_audience": G["person"], "set_attendee": G["people"], "kickout": G["kick"],
        "handdown": G["hand_down"], "chat": G["chat"], "chat_mute": G["chat"] + strike(RED),
        "chat_unmute": G["chat"], "invitation": G["invite"], "record": G["record"], "record_stop": G["stop"],
        "record_pause": G["pause"], "record_resume": G["play"], "start_live": G["live"],
        "stop_live": G["live"] + strike(RED), "settings": G["gear"], "link": G["headset"], "notes": G["notes"],
        "icon_placeholder": G["placeholder"], "invite_call": G["phone"], "invite_link": G["link"],
        "expand_all": G["expand"], "collapse_all": G["collapse"], "local_record": G["computer"],
        "cloud_record": G["cloud"], "class_mode": G["class"], "meeting_mode": G["people"], "about": G["info"],
    }
    for name, body in table.items():
        add(menu + name + ".svg", body)
    add(menu + "icon_handup.png", G["hand"], AMBER, (48, 48))
    add(menu + "icon_chat_badge.png", G["chat"] + badge(), INK, (48, 48))
    add(menu + "icon_handup_badge.png", G["headset"] + badge(), INK, (48, 48))

    common = "resources/ui/res/common/"
    add(common + "icon_select.svg", G["check"], BLUE)
    add(common + "close.png", G["close"], INK, (32, 32))
    add(common + "DeleteN.png", disc(G["close"], "#5c6270"), WHITE, (40, 40))
    add("resources/ui/res/skin/big_pic_sel_state.png", disc(G["check"], BLUE), WHITE, (40, 40))
    add("resources/ui/res/settings/none.svg", G["none"], PALE)
    add("resources/ui/res/share/zoom_b.svg", G["zoom"], INK)
    add("resources/ui/res/video/callAccpet.svg", disc(G["phone"], GREEN), WHITE)
    # The video area's gallery switch, over any video: white on a dark disc, blue while shown.
    # The tile's menu button, light on the video.
    add("resources/ui/res/video/more.svg", G["more"], WHITE)
    add("resources/ui/res/video/more_hover.svg", G["more"], BLUE)
    # The mark over a tile of a participant the teacher lets draw.
    add("resources/ui/res/video/authorize.svg", disc(G["pen_key"], BLUE), WHITE)
    add("resources/ui/res/video/gallery.svg", disc(G["gallery"], "#333333"), WHITE)
    add("resources/ui/res/video/gallery_checked.svg", disc(G["gallery"], BLUE), WHITE)
    # The reconnecting bar's sign.
    add("resources/ui/res/common/warning.svg", G["warning"], "#e08a00")
    add("resources/ui/res/applyjoin/agreelink.png", disc(G["check"], GREEN), WHITE, (48, 48))
    add("resources/ui/res/applyjoin/rejectlink.png", disc(G["close"], RED), WHITE, (48, 48))
    add("resources/ui/res/applyjoin/kickoutlink.png", disc(G["kick"], "#8a8f98"), WHITE, (48, 48))
    add("resources/ui/images/va_mini.png", G["minimize"], WHITE, (32, 32))
    add("resources/ui/images/va_talking.png", G["mic"], WHITE, (32, 32))
    add("resources/ui/theme1/image/bg_whiteboard.png",
        '<rect x="1" y="3" width="22" height="18" rx="1.5" fill="#ffffff" stroke="#c9ced6" stroke-width=".6"/>'
        '<path d="M5 15c2-4 4 1 6-2s3-5 8-3" stroke="%s" stroke-width="1"/>' % BLUE, INK, (192, 108))
    add("resources/ui/res/share/default.png",
        '<rect width="24" height="24" fill="#2b2f36" stroke="none"/>', INK, (64, 64))

    # The share toolbar and its menus (white on the dark bar).
    bundle = "resources/images/"
    bar = {
        "icon_share": G["share"], "toolbar_AudioOff": G["mic"] + strike(RED), "toolbar_AudioOn": G["mic"],
        "icon_live": '<circle cx="12" cy="12" r="7" fill="%s" stroke="none"/>' % RED,
        "toolbar_UseAudio": G["headset"], "arrow_up": G["arrow_up"], "toolbar_Member": G["people"],
        "toolbar_record": G["record"], "toolbar_recordstop": G["stop"],
        "toolbar_ShareAudioOff": G["speaker"] + strike(RED), "toolbar_ShareAudioOn": G["speaker"],
        "toolbar_Apps": G["apps"], "toolbar_More": G["more"], "toolbar_VideoOff": G["camera"] + strike(RED),
        "toolbar_VideoOn": G["camera"], "toolbar_SharePause": G["pause"], "toolbar_ShareContinue": G["play"],
        "application_capture": G["computer"],
    }
    # The row of the sharer's panel is light; only the share mark sits on its dark strip.
    for name, body in bar.items():
        add(bundle + name + ".png", body, WHITE if name == "icon_share" else INK, (48, 48))
    for name, body in (("icon_chat_badge", G["chat"] + badge()), ("menu_chat", G["chat"]),
                       ("menu_invitation", G["invite"]), ("icon_handup_badge", G["headset"] + badge()),
                       ("menu_link", G["headset"]), ("menu_start_live", G["live"]),
                       ("menu_stop_live", G["live"] + strike(RED)), ("menu_settings", G["gear"])):
        add(bundle + name + ".png", body, INK, (32, 32))

    pre = "resources/premeetingimages/"
    add(pre + "background.png", '<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1">'
        '<stop offset="0" stop-color="#f4f6fa"/><stop offset="1" stop-color="#e3e8f1"/></linearGradient></defs>'
        '<rect width="24" height="24" fill="url(#g)" stroke="none"/>', INK, (320, 240))
    add(pre + "icon_network.png", G["network"] + strike(RED), INK, (96, 96))
    add(pre + "tool_reload.png", G["reload"], INK, (32, 32))
    add("resources/ui/theme1/annotate/icon_close.png", close_sprite(), WHITE, (16, 68))
    return p


GIFS = {
    # name: (ink, size)
    "resources/ui/res/loading/logo.gif": (BLUE, 64),
    "resources/ui/res/common/loading.gif": (INK, 32),
    "resources/premeetingimages/logowhite.gif": (WHITE, 64),
}


# Where a picture under resources/ui/ appears in the resource tree.
PREFIXES = (("res/", "/res"), ("images/", "/images"), ("theme1/", "/Resources/theme1"))


def write_qrc(root, names):
    groups = {}
    for name in sorted(names):
        rel = os.path.relpath(name, "resources/ui")
        if rel.startswith(".."):
            continue
        for folder, prefix in PREFIXES:
            if rel.startswith(folder):
                groups.setdefault(prefix, []).append((rel[len(folder):], rel))
    out = ["<!-- Written by tools/pictures/make_pictures.py -->", "<RCC>"]
    for prefix in sorted(groups):
        out.append('    <qresource prefix="%s">' % prefix)
        out += ['        <file alias="%s">%s</file>' % (alias, rel) for alias, rel in groups[prefix]]
        out.append("    </qresource>")
    out.append("</RCC>")
    with open(os.path.join(root, "resources", "ui", "pictures.qrc"), "w") as f:
        f.write("\n".join(out) + "\n")


def build_renderer(tmp, here):
    exe = os.path.join(tmp, "render")
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "Qt6Svg", "Qt6Gui"], check=True,
                           capture_output=True, text=True).stdout.split()
    subprocess.run(["g++", "-std=c++20", "-O1", "-fPIC", os.path.join(here, "render.cpp"), "-o", exe] + flags, check=True)
    return exe


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..")
    with tempfile.TemporaryDirectory() as tmp:
        render = build_renderer(tmp, here)
        for name, (body, ink, size) in sorted(pictures().items()):
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            if size is None:
                with open(path, "w") as f:
                    f.write(svg(body, ink))
                continue
            src = os.path.join(tmp, "picture.svg")
            with open(src, "w") as f:
                f.write(svg(body, ink, size[0], VIEWS.get(name, (24, 24))))
            subprocess.run([render, "png", src, path, str(size[0]), str(size[1])], check=True)
        for name, (ink, size) in sorted(GIFS.items()):
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            frames = []
            for i, body in enumerate(spinner_frames(ink)):
                frame = os.path.join(tmp, "frame%d.svg" % i)
                with open(frame, "w") as f:
                    f.write(svg(body, ink))
                frames.append(frame)
            subprocess.run([render, "gif", path, str(size), str(size), "100"] + frames, check=True)
    write_qrc(root, list(pictures()) + list(GIFS))


if __name__ == "__main__":
    main()
