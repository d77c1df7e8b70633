// Message boxes and the file-open dialog, behind a seam so tests can answer them.
#pragma once

#include <QString>
#include <optional>

class QWidget;

class Dialogs {
public:
    enum class Icon { None, Information, Question, Error };
    enum class Buttons { Ok, YesNo };
    // Modal results as the program uses them.
    enum Result { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

    virtual ~Dialogs() = default;

    // Shows a modal box and returns Ok, Yes or No (closing a Yes/No box gives No).
    virtual int messageBox(QWidget* parent, const QString& caption, const QString& text, Icon icon,
                           Buttons buttons) = 0;

    // filter is "description|pattern;pattern". Returns the chosen file's full path, or
    // nullopt when the user cancels. No read-only box and no Help button: neither would
    // change what is returned.
    virtual std::optional<QString> openFile(QWidget* parent, const QString& title, const QString& filter) = 0;

    // The program's standard boxes:
    // plain: no icon, one OK, the application's title "Tivoket" as caption.
    void plain(QWidget* parent, const QString& text);
    // information: information icon, caption "情報", one OK.
    void information(QWidget* parent, const QString& text);
    // confirm: question icon, caption "確認", "はい(&Y)" / "いいえ(&N)"; true on yes.
    bool confirm(QWidget* parent, const QString& text);
    // error: the application's error display (error icon, caption "Tivoket", one OK).
    void error(QWidget* parent, const QString& text);
};
