// The program's nine windows: the main window made at start-up, the others on first need.
#include "windows/WindowSet.h"

#include "widgets/ErrorDisplay.h"
#include "windows/AboutBox.h"
#include "windows/GuideWindow.h"
#include "windows/MainWindow.h"
#include "windows/NoticeWindow.h"
#include "windows/OptionsDialog.h"
#include "windows/ReminderPopup.h"
#include "windows/RowEditor.h"
#include "windows/SnoozeDialog.h"
#include "windows/WatchChooser.h"

WindowSet::WindowSet() = default;

// Members go in reverse order of declaration: the snooze dialog first, the main window last.
// The record forgets them first, so nothing looks up a window that is going.
WindowSet::~WindowSet() {
    if (m_forms)
        *m_forms = Forms{};
}

void WindowSet::create(Forms& forms, Services& services) {
    m_forms = &forms;
    m_services = &services;
    m_form1 = makeForm<TForm1>(forms, services);
    forms.make = [this](FormId id) { make(id); };
}

void WindowSet::make(FormId id) {
    switch (id) {
    case FormId::Form1:
        return; // made at start-up
    case FormId::Form2:
        return make(m_form2);
    case FormId::Form3:
        return make(m_form3);
    case FormId::AboutBox:
        return make(m_aboutBox);
    case FormId::Form4:
        return make(m_form4);
    case FormId::Form5:
        return make(m_form5);
    case FormId::Form6:
        return make(m_form6);
    case FormId::Form7:
        return make(m_form7);
    case FormId::Form8:
        return make(m_form8);
    }
}

template <class Form> void WindowSet::make(std::unique_ptr<Form>& slot) {
    if (slot)
        return;
    runReportingErrors([this, &slot] { slot = makeForm<Form>(*m_forms, *m_services); });
}
