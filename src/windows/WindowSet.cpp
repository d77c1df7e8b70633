// The program's eight windows, owned and made once, in the order of the Forms record.
#include "windows/WindowSet.h"

#include "windows/AboutBox.h"
#include "windows/MainWindow.h"
#include "windows/NoticeWindow.h"
#include "windows/OptionsDialog.h"
#include "windows/ReminderPopup.h"
#include "windows/RowEditor.h"
#include "windows/SnoozeDialog.h"
#include "windows/WatchChooser.h"

WindowSet::WindowSet() = default;

// Members go in reverse order of declaration: the snooze dialog first, the main window last.
WindowSet::~WindowSet() = default;

void WindowSet::create(Forms& forms, Services& services) {
    m_form1 = makeForm<TForm1>(forms, services);
    m_form2 = makeForm<TForm2>(forms, services);
    m_form3 = makeForm<TForm3>(forms, services);
    m_aboutBox = makeForm<TAboutBox>(forms, services);
    m_form4 = makeForm<TForm4>(forms, services);
    m_form5 = makeForm<TForm5>(forms, services);
    m_form6 = makeForm<TForm6>(forms, services);
    m_form7 = makeForm<TForm7>(forms, services);
}
