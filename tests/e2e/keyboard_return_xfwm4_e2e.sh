#!/usr/bin/env bash
# The keyboard back in the main window after each passing window, under xfwm4.
KEYBOARD_RETURN_WM=xfwm4 source "$(dirname "$0")/keyboard_return.sh"
