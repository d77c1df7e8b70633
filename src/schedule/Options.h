// The options of section [OPTION], each declared once, here: its key, its type, its default and
// the options dialog's field that edits it. Everyone who reads an option reads it through
// read(), which takes the whole file once and gives every option typed (or one option alone);
// the options dialog loads and saves by walking table().
//
//     const Options::Values options = Options::read(settings); // one read of the file
//     if (!options.wavOnOff) sound.play(options.wave);
//
// Nobody keeps the values: each reader takes a fresh reading when it needs one, so a change the
// options dialog saves counts from the next reading.
#pragma once

#include <QByteArray>
#include <span>
#include <variant>

class SettingsFile;

namespace Options {

inline constexpr const char* Section = "OPTION";

// One reading of every option: the file's values, each option's default where the file has
// none. Made by read() alone; the defaults are the table's.
struct Values {
    QByteArray min;      // minutes of advance, as text: whoever uses it turns it into a number
    bool startUp{};      // at start-up only the icon in the notification area
    QByteArray wave;     // the sound file played with a reminder
    bool wavOnOff{};     // an off switch: true plays no sound
    QByteArray prg;      // the TV viewer started from a reminder
    bool prgOnOff{};     // an off switch: true offers no TV viewer
    bool notify{};       // the reminder also as a notice of the desktop
    QByteArray guideUrl; // the guide's address last read from
};

using Text = QByteArray Values::*;
using Switch = bool Values::*;

struct Option {
    const char* key;
    std::variant<Text, Switch> member; // which of Values holds it, and so its type
    const char* textDefault;           // a text's default
    bool switchDefault;                // a switch's default
    // The objectName of the options dialog's field that edits it (a Cp932Edit for a text, a
    // QCheckBox for a switch); nullptr where the dialog has none.
    const char* field;
    // An off switch saved on (true) whenever this text is saved empty, whatever its box says:
    // without a file there is nothing to play or start.
    Text onWhenEmpty;

    bool isSwitch() const { return std::holds_alternative<Switch>(member); }
};

// Every option, in the order the options dialog's OK writes them.
std::span<const Option> table();

// The option a member of Values holds.
const Option& of(Text member);
const Option& of(Switch member);

// Every option as the file holds it now: one read of the file. A missing or refused file gives
// every default, a switch that is not a number its default (the file's rule for switches).
Values read(const SettingsFile& settings);
// One option alone, by the same rules: for a reader that needs no other (the check's minutes
// twice a minute, which a read of every option would make cost more on a large file).
QByteArray read(const SettingsFile& settings, Text member);
bool read(const SettingsFile& settings, Switch member);

} // namespace Options
