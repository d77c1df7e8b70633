// The program's standard message boxes, on top of the one virtual messageBox.
#include "platform/Dialogs.h"

// The result is dropped, here and in the other one-button boxes, since OK leaves nothing to
// decide.
void Dialogs::plain(QWidget* parent, const QString& text) {
    messageBox(parent, QStringLiteral("Tivoket"), text, Icon::None, Buttons::Ok);
}

void Dialogs::information(QWidget* parent, const QString& text) {
    messageBox(parent, QStringLiteral("情報"), text, Icon::Information, Buttons::Ok);
}

// The comparison with Yes is needed: No is 7, not zero, so the bare result would count as true.
bool Dialogs::confirm(QWidget* parent, const QString& text) {
    return messageBox(parent, QStringLiteral("確認"), text, Icon::Question, Buttons::YesNo) == Yes;
}

void Dialogs::error(QWidget* parent, const QString& text) {
    messageBox(parent, QStringLiteral("Tivoket"), text, Icon::Error, Buttons::Ok);
}
