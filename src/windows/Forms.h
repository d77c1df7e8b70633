// The eight windows, filled in creation order (WindowSet); a window looks another up here.
#pragma once

class TForm1;
class TForm2;
class TForm3;
class TAboutBox;
class TForm4;
class TForm5;
class TForm6;
class TForm7;

struct Forms {
    TForm1* Form1 = nullptr;
    TForm2* Form2 = nullptr;
    TForm3* Form3 = nullptr;
    TAboutBox* AboutBox = nullptr;
    TForm4* Form4 = nullptr;
    TForm5* Form5 = nullptr;
    TForm6* Form6 = nullptr;
    TForm7* Form7 = nullptr;

    // The entry of a window class, for code that makes windows by their type.
    template <class Form> Form*& entry();
};

template <> inline TForm1*& Forms::entry<TForm1>() { return Form1; }
template <> inline TForm2*& Forms::entry<TForm2>() { return Form2; }
template <> inline TForm3*& Forms::entry<TForm3>() { return Form3; }
template <> inline TAboutBox*& Forms::entry<TAboutBox>() { return AboutBox; }
template <> inline TForm4*& Forms::entry<TForm4>() { return Form4; }
template <> inline TForm5*& Forms::entry<TForm5>() { return Form5; }
template <> inline TForm6*& Forms::entry<TForm6>() { return Form6; }
template <> inline TForm7*& Forms::entry<TForm7>() { return Form7; }
