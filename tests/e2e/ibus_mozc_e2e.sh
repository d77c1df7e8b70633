#!/usr/bin/env bash
# Typing with ibus and mozc: digits arrive as digits where the input method is off.
source "$(dirname "$0")/input_method.sh"
im_test ibus "${1:?usage: ibus_mozc_e2e.sh /path/to/tivoket}"
