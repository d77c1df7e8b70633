// Window tests on the fakes: making a window as start-up does, and a fixture that collects
// the errors the program would show.
#pragma once

#include "Fakes.h"

#include "ui/ErrorDisplay.h"
#include "ui/Forms.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <type_traits>

template <class> inline constexpr bool NotAWindow = false;

// Makes a window and enters it in the Forms record, as start-up does, so that the windows it
// opens or asks find it. The test includes the window's own header.
template <class Form> std::unique_ptr<Form> makeForm(Forms& forms, Services& services) {
    auto form = std::make_unique<Form>(forms, services);
    if constexpr (std::is_same_v<Form, TForm1>)
        forms.Form1 = form.get();
    else if constexpr (std::is_same_v<Form, TForm2>)
        forms.Form2 = form.get();
    else if constexpr (std::is_same_v<Form, TForm3>)
        forms.Form3 = form.get();
    else if constexpr (std::is_same_v<Form, TAboutBox>)
        forms.AboutBox = form.get();
    else if constexpr (std::is_same_v<Form, TForm4>)
        forms.Form4 = form.get();
    else if constexpr (std::is_same_v<Form, TForm5>)
        forms.Form5 = form.get();
    else if constexpr (std::is_same_v<Form, TForm6>)
        forms.Form6 = form.get();
    else if constexpr (std::is_same_v<Form, TForm7>)
        forms.Form7 = form.get();
    else
        static_assert(NotAWindow<Form>, "not one of the program's windows");
    return form;
}

// A window of a table test's case, made on demand on the test's own fakes.
using WindowMaker = std::function<std::unique_ptr<QWidget>(Forms&, FakeServices&)>;

template <class Window> WindowMaker makeWindow() {
    return [](Forms& forms, FakeServices& fs) { return std::make_unique<Window>(forms, fs.services); };
}

// The fakes, the Forms record, and in `errors` every message that the error display would
// have shown while the test ran. The fixture's own windows are members declared after these,
// so they go before the fakes they use.
class WindowTest : public testing::Test {
protected:
    void SetUp() override {
        TivoketApplication::setErrorHandler([this](const QString& m) { errors << m; });
    }
    void TearDown() override { TivoketApplication::setErrorHandler({}); }

    template <class Form> std::unique_ptr<Form> makeForm() { return ::makeForm<Form>(forms, fs.services); }

    FakeServices fs;
    Forms forms;
    QStringList errors;
};
