// Message boxes and the file-open dialog with the program's captions and button texts.
#include "desktop/QtDialogs.h"

#include "widgets/WindowShow.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

int QtDialogs::messageBox(QWidget* parent, const QString& caption, const QString& text, Icon icon,
                          Buttons buttons) {
    QMessageBox box(parent);
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Icon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    // Boxes come up over the stay-on-top reminder windows. A box that belongs to a window
    // blocks only that window, so a reminder that comes up meanwhile stays usable.
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    FocusReturn focusReturn;
    focusReturn.follow(box);
    if (buttons == Buttons::Ok) {
        box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.exec();
        return Ok;
    }
    QPushButton* yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes ? Yes : No;
}

namespace {

// "description|pattern;pattern" -> "description (pattern PATTERN pattern PATTERN)". File names
// are case-sensitive on Linux and the dialog's patterns may be too, so "*.WAV" must also
// offer "*.wav": each pattern is given in its lower- and upper-case form as well.
QString qtFilter(const QString& filter) {
    const int bar = filter.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return filter;
    QStringList patterns;
    for (const QString& p : filter.mid(bar + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        for (const QString& form : {p, p.toLower(), p.toUpper()})
            if (!patterns.contains(form))
                patterns << form;
    return filter.left(bar) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
}

} // namespace

std::optional<QString> QtDialogs::openFile(QWidget* parent, const QString& title, const QString& filter) {
    QFileDialog dialog(parent, title, QString(), qtFilter(filter));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    FocusReturn focusReturn;
    focusReturn.follow(dialog);
    const int result = dialog.exec();
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}
