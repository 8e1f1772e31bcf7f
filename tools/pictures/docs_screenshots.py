#!/usr/bin/env python3
"""Copies the screenshots the tests made into docs/screenshots/, scaled down for docs/screenshots.md.

Run after `ctest -L ui` (the screens walk) and the road test, which save them under
<build>/test-artifacts/.  Usage: tools/pictures/docs_screenshots.py [BUILD_DIR]
"""
import glob
import os
import sys

import subprocess
import tempfile

from make_pictures import build_renderer

# (artifact below test-artifacts/, name in docs/screenshots/)
SHOTS = [
    ("road_two_clients_meet/*-signed-in-a.png", "home.png"),
    ("road_two_clients_meet/*-bob-sees-alice-b.png", "meeting-two-participants.png"),
    ("road_two_clients_meet/*-share-picker-a.png", "share-picker.png"),
    ("road_two_clients_meet/*-share-controls-a.png", "share-toolbar.png"),
    ("road_two_clients_meet/*-alice-shares-b.png", "share-seen.png"),
    ("ui_screens_walk/en/meeting.png", "meeting-en.png"),
    ("ui_screens_walk/zh/meeting-two.png", "meeting-two-zh.png"),
    ("ui_screens_walk/en/participants.png", "participants-en.png"),
    ("ui_screens_walk/zh/participants.png", "participants-zh.png"),
    ("ui_screens_walk/en/participants-remove.png", "participants-remove-en.png"),
    ("ui_screens_walk/en/settings-general.png", "settings-general-en.png"),
    ("ui_screens_walk/zh/settings-general.png", "settings-general-zh.png"),
    ("ui_screens_walk/en/settings-audio.png", "settings-audio-en.png"),
    ("ui_screens_walk/en/settings-video.png", "settings-video-en.png"),
    ("ui_screens_walk/en/record-menu.png", "record-menu-en.png"),
    ("ui_screens_walk/zh/record-menu.png", "record-menu-zh.png"),
    ("ui_screens_walk/en/leave.png", "leave-en.png"),
    ("ui_screens_walk/zh/leave-cloud-recording.png", "leave-cloud-recording-zh.png"),
    ("ui_screens_walk/en/leave-breakout.png", "leave-breakout-en.png"),
    ("ui_screens_walk/en/home-signin.png", "home-signin-en.png"),
    ("ui_screens_walk/zh/home.png", "home-zh.png"),
    ("ui_screens_walk/en/chat.png", "chat-en.png"),
    ("ui_screens_walk/zh/chat.png", "chat-zh.png"),
    ("ui_screens_walk/zh/share-picker.png", "share-picker-zh.png"),
    ("ui_screens_walk/en/share-toolbar.png", "share-toolbar-en.png"),
    ("ui_screens_walk/zh/share-toolbar.png", "share-toolbar-zh.png"),
    ("ui_screens_walk/en/share-toolbar-panel.png", "share-toolbar-panel-en.png"),
    ("ui_screens_walk/zh/share-toolbar-panel.png", "share-toolbar-panel-zh.png"),
    ("ui_screens_walk/en/class.png", "class-en.png"),
    ("ui_screens_walk/zh/class.png", "class-zh.png"),
    ("ui_screens_walk/en/class-participants.png", "class-participants-en.png"),
    ("ui_screens_walk/zh/class-participants.png", "class-participants-zh.png"),
    ("ui_screens_walk/en/class-leave.png", "class-leave-en.png"),
    ("ui_screens_walk/zh/class-leave.png", "class-leave-zh.png"),
    ("ui_screens_walk/en/class-end.png", "class-end-en.png"),
    ("ui_screens_walk/zh/class-details.png", "class-details-zh.png"),
    ("ui_screens_walk/en/class-window.png", "class-window-en.png"),
    ("ui_screens_walk/en/class-window-bar-tab.png", "class-window-bar-tab-en.png"),
    ("ui_screens_walk/zh/class-window-bar-hidden.png", "class-window-bar-hidden-zh.png"),
    ("ui_screens_walk/en/meeting-float.png", "meeting-float-en.png"),
    ("ui_screens_walk/zh/class-window.png", "class-window-zh.png"),
    ("ui_screens_walk/en/class-settings-general.png", "class-settings-general-en.png"),
    ("ui_screens_walk/zh/class-settings-audio.png", "class-settings-audio-zh.png"),
    ("ui_screens_walk/en/class-settings-video.png", "class-settings-video-en.png"),
    ("ui_screens_walk/zh/class-settings-recording.png", "class-settings-recording-zh.png"),
    ("ui_screens_walk/en/class-settings-debug.png", "class-settings-debug-en.png"),
    ("ui_screens_walk/en/invitation.png", "invitation-en.png"),
    ("ui_screens_walk/zh/invitation.png", "invitation-zh.png"),
    ("ui_screens_walk/en/reconnecting.png", "reconnecting-en.png"),
    ("ui_screens_walk/zh/reconnecting.png", "reconnecting-zh.png"),
    ("ui_screens_walk/en/share-menu-audio.png", "share-menu-audio-en.png"),
    ("ui_screens_walk/zh/share-menu-video.png", "share-menu-video-zh.png"),
    ("ui_screens_walk/en/share-menu-more.png", "share-menu-more-en.png"),
    ("ui_screens_walk/en/recordings.png", "recordings-en.png"),
    ("ui_screens_walk/zh/recordings.png", "recordings-zh.png"),
    ("ui_screens_walk/en/class-tip.png", "class-tip-plain.png"),
    ("ui_screens_walk/en/share-toolbar-panel.png", "share-toolbar-panel-plain.png"),
] + [
    # The tools' screens walk (ui_screens_walk_tools).
    (f"ui_screens_walk/{lang}/tool-{name}.png", f"tool-{name}-{lang}.png")
    for name in ("box", "exercise", "rollcall", "buzzer", "webpage", "browser", "chat-overlay", "question")
    for lang in ("en", "zh")
]
# Under a compositing window manager (xcompmgr; a few under picom too), over the walk's backdrop.
COMPOSITED = ("home", "meeting", "meeting-two", "meeting-float", "class", "class-window", "tool-box", "tool-webpage",
              "tool-chat-overlay", "settings-general", "settings-audio", "settings-video", "settings-recording",
              "share-picker", "share-toolbar", "share-toolbar-panel", "share-talking", "invitation", "breakout-invited",
              "breakout-countdown", "menu-live", "record-menu", "menu-roster-row", "toast", "class-tip", "board-pen",
              "board-font", "board-eraser", "layout-popup", "about", "breakout-rooms", "live-settings",
              "tool-chat-limit", "chat-image-preview")
SHOTS += [(f"ui_screens_walk_composited/en/{name}.png", f"{name}-composited.png") for name in COMPOSITED] + [
    (f"ui_screens_walk_picom_composited/en/{name}.png", f"{name}-picom-composited.png")
    for name in ("tool-box", "settings-video", "settings-recording", "meeting-float", "breakout-rooms", "live-settings")
]
WIDTH = 480


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.join(here, "..", "..")
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build")
    out = os.path.join(root, "docs", "screenshots")
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        render = build_renderer(tmp, here)
        for artifact, name in SHOTS:
            found = sorted(glob.glob(os.path.join(build, "test-artifacts", artifact)))
            if not found:
                print("missing", artifact)
                continue
            src = found[0]
            subprocess.run([render, "scale", src, os.path.join(out, name), str(WIDTH)], check=True)


if __name__ == "__main__":
    main()
