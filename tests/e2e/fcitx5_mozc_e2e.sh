#!/usr/bin/env bash
# Typing with fcitx5 and mozc: digits arrive as digits where the input method is off.
source "$(dirname "$0")/input_method.sh"
im_test fcitx5 "${1:?usage: fcitx5_mozc_e2e.sh /path/to/tivoket}"
