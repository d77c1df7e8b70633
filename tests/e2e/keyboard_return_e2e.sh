#!/usr/bin/env bash
# The keyboard back in the main window after each passing window, under openbox.
KEYBOARD_RETURN_WM=openbox source "$(dirname "$0")/keyboard_return.sh"
