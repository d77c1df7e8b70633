// The reminder popup as a display of the engine's announcements.
#include "windows/PopupDisplay.h"

#include "windows/ReminderPopup.h"
#include "windows/WatchChooser.h"

PopupDisplay::PopupDisplay(ReminderEngine& engine, Forms& forms) : m_engine(engine), m_forms(forms) {
    m_engine.addDisplay(*this);
}

TForm2* PopupDisplay::popup() {
    TForm2* form2 = m_forms.need<TForm2>();
    if (form2 && form2 != m_heard) {
        m_heard = form2;
        connect(form2, &TForm2::answered, this, [this] { m_engine.answer(this); });
        connect(form2, &TForm2::reAlerted, this,
                [this](const Reminder::Lines& lines, const Options::Values& options) {
                    m_engine.announce(lines, options, this);
                });
    }
    return form2;
}

void PopupDisplay::show(const Reminder::Lines& lines, const Options::Values& options) {
    if (TForm2* form2 = popup())
        form2->Announce(lines, options);
}

void PopupDisplay::getReady() {
    popup(); // made ahead, hidden, so that it comes at its second without the making's delay
}

void PopupDisplay::choose(DesktopNotices::Action action) {
    if (TForm2* form2 = popup()) {
        form2->choose(action);
        return;
    }
    // Without a popup only the chooser can answer, and only a choice to watch.
    if (action != DesktopNotices::Action::Watch)
        return;
    if (TForm3* chooser = m_forms.need<TForm3>()) {
        chooser->Show();
        m_engine.answer(this);
    }
}
