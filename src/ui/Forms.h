// The eight windows, filled by app/ in creation order; a window looks another up here.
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
};
