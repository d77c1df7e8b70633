// The snooze dialog: how many minutes (1 to 90) until the reminder comes back.
#include "windows/SnoozeDialog.h"

#include "platform/Cp932.h"
#include "platform/Dialogs.h"
#include "schedule/FieldRules.h"
#include "schedule/Numbers.h"
#include "widgets/EnterKey.h"
#include "widgets/FormLook.h"
#include "widgets/InputMethodOff.h"
#include "widgets/RoundedWindow.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace {

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int pixelSize, QPoint at) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(formFont(pixelSize, true));
    label->move(at);
    label->adjustSize();
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

TForm7::TForm7(Forms& forms, Services& services, QWidget* parent)
    : QDialog(parent), m_forms(forms), m_services(services) {
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("延長時間入力"));
    // Stays on top so that it opens above the stay-on-top reminder popup it is run from.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_QuitOnClose, false);
    setProperty("HelpContext", 9);
    setFont(formFont(12, false));
    setBackground(this, QColor(192, 192, 192));
    setColour(this, QPalette::WindowText, Qt::black); // on the fixed silver, whatever the scheme
    setFixedSize(282, 172);
    setSizeGripEnabled(false);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(176, 8, 97, 156);
    RoundedWindow::setPictureWhenShown(Image1, QStringLiteral("girl-yawning.png"));

    Label1 = makeLabel(this, "Label1", QStringLiteral("延長時間はどのくらいにしますぅ？"), 12, {8, 16});
    Label2 = makeLabel(this, "Label2", QStringLiteral("それまで寝てますぅ・・・・"), 12, {20, 40});

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert); // Enter must not add the typed text to the list
    ComboBox1->setCompleter(nullptr); // a typed "1" stays 1 and is not completed to the item "10"
    ComboBox1->setFont(formFont(21, true));
    drawSmallBoxPlainly(ComboBox1);
    ComboBox1->addItems({QStringLiteral("05"), QStringLiteral("10"), QStringLiteral("15"),
                         QStringLiteral("30"), QStringLiteral("60"), QStringLiteral("90")});
    ComboBox1->setToolTip(QStringLiteral("最高９０分まで延長"));
    switchInputMethodOff(ComboBox1);
    // Full-width digits that still arrive (pasted, or from an input method) are the digits.
    connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& typed) {
        const QString digits = FieldRules::halfWidthDigits(typed);
        if (digits == typed)
            return;
        QLineEdit* edit = ComboBox1->lineEdit();
        const int cursor = edit->cursorPosition();
        edit->setText(digits);
        edit->setCursorPosition(cursor);
    });
    // What a screen reader says for the box: the question above it.
    Label1->setBuddy(ComboBox1);
    ComboBox1->setAccessibleName(Label1->text());
    ComboBox1->lineEdit()->setAccessibleName(Label1->text());
    ComboBox1->move(24, 72);
    ComboBox1->resize(57, ComboBox1->sizeHint().height());
    ComboBox1->setCurrentIndex(ComboBox1->findText(QStringLiteral("30")));

    Label3 = makeLabel(this, "Label3", QStringLiteral("分延長"), 16, {96, 80});

    Button1 = makeButton(this, "Button1", QStringLiteral("O   K"), QRect(16, 128, 65, 25));
    Button2 = makeButton(this, "Button2", QStringLiteral("Cancel"), QRect(104, 128, 65, 25));
    setTabOrder(ComboBox1, Button1);
    setTabOrder(Button1, Button2);
    connect(Button1, &QPushButton::clicked, this, &TForm7::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm7::reject);
    // A focused button takes Enter; the dialog itself, having no default button, does not.
    enterPressesFocusedButton(*this);
    m_focusReturn.follow(*this);
}

void TForm7::showEvent(QShowEvent* event) {
    // QDialog centres itself on the screen at every showing, as it has no parent.
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TForm7::FormShow() {
    ComboBox1->setCurrentIndex(ComboBox1->findText(QStringLiteral("30")));
    ComboBox1->setEditText(QStringLiteral("30"));
    ComboBox1->setFocus();
}

void TForm7::Button1Click() {
    // Typed text is Unicode; a character outside CP932 cannot be part of a number anyway.
    const QByteArray text = Cp932::encode(ComboBox1->currentText()).value_or(QByteArray());
    const int minutes = Numbers::toIntDef(text, 91);
    if (minutes >= 1 && minutes <= 90) {
        done(1);
        return;
    }
    ComboBox1->setEditText(QStringLiteral("30"));
    m_services.dialogs.plain(this, QStringLiteral("延長時間は\n１分～９０分の間です。"));
}

void TForm7::reject() {
    done(2);
}

void TForm7::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
