// The message boxes and the file-open dialog of Qt Widgets.
#pragma once

#include "platform/Dialogs.h"

// QMessageBox / QFileDialog backend.
class QtDialogs final : public Dialogs {
public:
    int messageBox(QWidget* parent, const QString& caption, const QString& text, Icon icon,
                   Buttons buttons) override;
    std::optional<QString> openFile(QWidget* parent, const QString& title, const QString& filter) override;
};
