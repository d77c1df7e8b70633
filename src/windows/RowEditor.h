// The row editor: edits one row of one list through its hand-over fields.
//
// The caller sets ap ... en, then RowNo and ListNo, and runs exec(): 1 means OK, and only then
// do the texts hold the edited row (da empty unless ListNo is 8, fr and en empty unless 9).
// A field the user did not change comes back with exactly the bytes it was handed.
#pragma once

#include "platform/Services.h"
#include "schedule/FieldRules.h"
#include "schedule/ScheduleTypes.h"
#include "schedule/SettingsFile.h"
#include "widgets/Cp932Edit.h"
#include "widgets/WindowShow.h"
#include "windows/Forms.h"

#include <QByteArray>
#include <QDialog>
#include <array>
#include <utility>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class TForm4 : public QDialog {
    Q_OBJECT
public:
    TForm4(Forms& forms, Services& services, QWidget* parent = nullptr);

    int RowNo = 0;
    int ListNo = 0;
    QByteArray ap, hh, mm, ti, ch, da, fr, en;

    // The hand-over text of a field.
    QByteArray& text(Field field);

    QFrame* Panel1 = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* Label1 = nullptr;       // the title
    QLabel* Label2 = nullptr;       // AM/PM
    QLabel* Label3 = nullptr;       // 時
    QLabel* Label4 = nullptr;       // 分
    QLabel* Label5 = nullptr;       // 番組名
    QLabel* Label6 = nullptr;       // チャンネル
    QLabel* Label7 = nullptr;       // 日
    QLabel* Label8 = nullptr;       // 自
    QLabel* Label9 = nullptr;       // 至
    QComboBox* ComboBox1 = nullptr; // ap
    QComboBox* ComboBox2 = nullptr; // hh
    QComboBox* ComboBox3 = nullptr; // mm
    QComboBox* ComboBox4 = nullptr; // da
    QComboBox* ComboBox5 = nullptr; // fr
    QComboBox* ComboBox6 = nullptr; // en
    QLineEdit* Edit1 = nullptr;     // ti
    QLineEdit* Edit2 = nullptr;     // ch
    QPushButton* Button1 = nullptr; // OK
    QPushButton* Button2 = nullptr; // Cancel
    QPushButton* Button3 = nullptr; // clear

    // Puts texts into the boxes of these fields, as the user would have entered them (a pick
    // from the guide window, which Ctrl+G opens).
    void fillBoxes(const std::vector<std::pair<Field, QByteArray>>& texts);

    // Ends the dialog with result r; every end writes the position (FormClose), but under
    // execBeforeSave(). A failed write is reported and does not change the result.
    void done(int r) override;
    // exec() for a caller that saves the file as soon as the editor ends: the end then writes
    // no position of its own, and the caller's save carries positionBatch(), so that one edit
    // is one replacement of the file.
    int execBeforeSave();
    // The position's keys, as every end writes them.
    SettingsFile::Batch positionBatch() const;
    // Any end other than OK and Cancel (the window manager's close) gives 2.
    void reject() override;

public Q_SLOTS:
    void FormShow();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void FormCreate();
    // Writes the position; throws SettingsWriteError.
    void FormClose();
    // Called whenever the user changes a box's text by typing, pasting or choosing an item.
    void ComboBox4Change();
    void ComboBox5Change();
    void ComboBox6Change();
    void ComboBox1Change();
    void ComboBox2Change();
    void ComboBox3Change();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The eight controls in hand-over order: ap hh mm ti ch da fr en.
    struct Control {
        Field field;
        QComboBox* box; // null for Edit1 and Edit2
        Cp932Field text;
    };
    Control& control(Field field);
    void build();
    void arrange();
    // Takes the change, then empties the box when its text fails the field's check.
    void checkBox(Field field);
    void setControl(Control& c, const QByteArray& bytes);
    void clearControl(Field field);

    Forms& m_forms;
    Services& m_services;
    std::array<Control, 8> m_controls;
    FocusReturn m_focusReturn;
    bool m_saveFollows = false; // execBeforeSave() is running
};
