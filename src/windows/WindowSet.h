// The program's nine windows, owned and each made once: the main window at start-up, every
// other one the first time it is needed.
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

    // Makes the main window (which loads the schedule before any other window is made) and
    // enters it in forms, and puts the maker of the others into forms. Throws what the main
    // window's making throws. A later window's error is reported (TivoketApplication) and
    // leaves it unmade; it is tried again at the next need.
    void create(Forms& forms, Services& services);

private:
    void make(FormId id);
    template <class Form> void make(std::unique_ptr<Form>& slot);

    Forms* m_forms = nullptr;
    Services* m_services = nullptr;
    std::unique_ptr<TForm1> m_form1;
    std::unique_ptr<TForm2> m_form2;
    std::unique_ptr<TForm3> m_form3;
    std::unique_ptr<TAboutBox> m_aboutBox;
    std::unique_ptr<TForm4> m_form4;
    std::unique_ptr<TForm5> m_form5;
    std::unique_ptr<TForm6> m_form6;
    std::unique_ptr<TForm7> m_form7;
    std::unique_ptr<TForm8> m_form8;
};

// Makes one window and enters it in forms, as the set does.
template <class Form> std::unique_ptr<Form> makeForm(Forms& forms, Services& services) {
    auto form = std::make_unique<Form>(forms, services);
    forms.entry<Form>() = form.get();
    return form;
}
