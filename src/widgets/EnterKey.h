// Enter on a focused push button presses it, in every window, as on the desktop's own toolkit.
#pragma once

class QWidget;

// Makes Return and Enter press whichever of window's push buttons has the focus. Nothing else
// changes: a window gains no default button, and Enter elsewhere in it stays as it was.
void enterPressesFocusedButton(QWidget& window);
