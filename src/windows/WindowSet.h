// The program's eight windows, owned and made once, in the order of the Forms record.
#pragma once

#include "windows/Forms.h"

#include <memory>

struct Services;

class WindowSet {
public:
    WindowSet();
    ~WindowSet(); // the windows go in the reverse order of their making
    WindowSet(const WindowSet&) = delete;
    WindowSet& operator=(const WindowSet&) = delete;

    // Makes every window and enters it in forms; each may look up the ones made before it
    // while it is made. Throws what a window's making throws: the windows made until then
    // stay (and stay entered) until the set goes.
    void create(Forms& forms, Services& services);

private:
    std::unique_ptr<TForm1> m_form1;
    std::unique_ptr<TForm2> m_form2;
    std::unique_ptr<TForm3> m_form3;
    std::unique_ptr<TAboutBox> m_aboutBox;
    std::unique_ptr<TForm4> m_form4;
    std::unique_ptr<TForm5> m_form5;
    std::unique_ptr<TForm6> m_form6;
    std::unique_ptr<TForm7> m_form7;
};

// Makes one window and enters it in forms, as the set does.
template <class Form> std::unique_ptr<Form> makeForm(Forms& forms, Services& services) {
    auto form = std::make_unique<Form>(forms, services);
    forms.entry<Form>() = form.get();
    return form;
}
