// The up-down spinner attached to a number field.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// The up-down arrow pair attached to a number field: each step reads the field's number,
// moves it by one within Min..Max, wrapping at both ends, and writes it back into the field.
// The Up and Down keys in the field step it as well.
class UpDown : public QWidget {
    Q_OBJECT
public:
    UpDown(QLineEdit* associate, int min, int max, QWidget* parent = nullptr);

    int position() const { return m_position; }
    void step(int delta);

    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_associate;
    int m_min;
    int m_max;
    int m_position;
    QToolButton* m_up;
    QToolButton* m_down;
};
