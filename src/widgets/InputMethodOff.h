// Fields that take half-width text only (numbers, paths): the input method off for real.
#pragma once

class QWidget;

// Switches the input method off for a line edit or an editable combo box. The platform's
// input-method frontends (fcitx5, ibus) decide by the field's answer to the ImEnabled query,
// which a line edit gives as true whatever its WA_InputMethodEnabled says, so a Japanese input
// method left on after the title would turn typed digits into full-width pre-edit text. The
// field now answers false, and keys reach it as they are typed. A frontend that still commits
// text into it has its full-width digits (０-９) taken as the digits 0-9.
void switchInputMethodOff(QWidget* field);
