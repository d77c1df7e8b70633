// The nine windows, in the order of their record; a window looks another up here.
//
// Only the main window is made at start-up. Every other window is made the first time it is
// needed (need<>()), by the maker that the WindowSet puts here, and then lives until the program
// ends; until then its entry is empty.
#pragma once

#include <functional>

class TForm1;
class TForm2;
class TForm3;
class TAboutBox;
class TForm4;
class TForm5;
class TForm6;
class TForm7;
class TForm8;

enum class FormId { Form1, Form2, Form3, AboutBox, Form4, Form5, Form6, Form7, Form8 };

struct Forms {
    TForm1* Form1 = nullptr;
    TForm2* Form2 = nullptr;
    TForm3* Form3 = nullptr;
    TAboutBox* AboutBox = nullptr;
    TForm4* Form4 = nullptr;
    TForm5* Form5 = nullptr;
    TForm6* Form6 = nullptr;
    TForm7* Form7 = nullptr;
    TForm8* Form8 = nullptr;

    // Makes the window of this id and enters it here; an error while it is made is reported
    // like any other and leaves the entry empty. Empty where windows are made by hand (tests).
    std::function<void(FormId)> make;

    // The entry of a window class, for code that makes windows by their type.
    template <class Form> Form*& entry();
    template <class Form> static constexpr FormId idOf();

    // The window, made now if it has not been made yet; nullptr when it could not be made.
    template <class Form> Form* need() {
        Form*& form = entry<Form>();
        if (!form && make)
            make(idOf<Form>());
        return form;
    }
};

template <> inline TForm1*& Forms::entry<TForm1>() {
    return Form1;
}
template <> inline TForm2*& Forms::entry<TForm2>() {
    return Form2;
}
template <> inline TForm3*& Forms::entry<TForm3>() {
    return Form3;
}
template <> inline TAboutBox*& Forms::entry<TAboutBox>() {
    return AboutBox;
}
template <> inline TForm4*& Forms::entry<TForm4>() {
    return Form4;
}
template <> inline TForm5*& Forms::entry<TForm5>() {
    return Form5;
}
template <> inline TForm6*& Forms::entry<TForm6>() {
    return Form6;
}
template <> inline TForm7*& Forms::entry<TForm7>() {
    return Form7;
}
template <> inline TForm8*& Forms::entry<TForm8>() {
    return Form8;
}

template <> constexpr FormId Forms::idOf<TForm1>() {
    return FormId::Form1;
}
template <> constexpr FormId Forms::idOf<TForm2>() {
    return FormId::Form2;
}
template <> constexpr FormId Forms::idOf<TForm3>() {
    return FormId::Form3;
}
template <> constexpr FormId Forms::idOf<TAboutBox>() {
    return FormId::AboutBox;
}
template <> constexpr FormId Forms::idOf<TForm4>() {
    return FormId::Form4;
}
template <> constexpr FormId Forms::idOf<TForm5>() {
    return FormId::Form5;
}
template <> constexpr FormId Forms::idOf<TForm6>() {
    return FormId::Form6;
}
template <> constexpr FormId Forms::idOf<TForm7>() {
    return FormId::Form7;
}
template <> constexpr FormId Forms::idOf<TForm8>() {
    return FormId::Form8;
}
