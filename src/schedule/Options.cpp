// The table of the options, and one reading of them all.
#include "schedule/Options.h"

#include "schedule/Numbers.h"
#include "schedule/SettingsFile.h"

#include <array>
#include <stdexcept>

namespace Options {

namespace {

// The false and the nullptr only fill the switch members of Option; read() uses textDefault alone
// for a text.
constexpr Option text(const char* key, Text member, const char* def, const char* field) {
    return {key, member, def, false, field, nullptr};
}

// onWhenEmpty ties the switch to a text in the same table, as WavOnOff to Wave; left out, the
// switch depends on no text.
constexpr Option onOff(const char* key, Switch member, bool def, const char* field,
                       Text onWhenEmpty = nullptr) {
    return {key, member, "", def, field, onWhenEmpty};
}

// A member added to Values needs a row here: without one read() leaves it at its initial value and
// of() throws.
const std::array Table{
    text("min", &Values::min, "10", "Edit141"),
    onOff("StartUp", &Values::startUp, false, "CheckBox2"),
    text("Wave", &Values::wave, "", "Edit142"),
    onOff("WavOnOff", &Values::wavOnOff, true, "CheckBox1", &Values::wave),
    text("Prg", &Values::prg, "", "Edit1"),
    onOff("PrgOnOff", &Values::prgOnOff, true, "CheckBox3", &Values::prg),
    onOff("Notify", &Values::notify, true, "CheckBox4"),
    // Written by the guide window as the user reads from an address.
    text("GuideUrl", &Values::guideUrl, "", nullptr),
};

// Member is Text or Switch, and get_if gives null for rows holding the other type, so only members
// of the same type are compared.
template <typename Member> const Option& find(Member member) {
    for (const Option& o : Table) {
        if (const auto* m = std::get_if<Member>(&o.member); m && *m == member)
            return o;
    }
    throw std::logic_error("an option missing from the table");
}

} // namespace

std::span<const Option> table() {
    return Table;
}

const Option& of(Text member) {
    return find(member);
}

const Option& of(Switch member) {
    return find(member);
}

// Walks the table over a single snapshot, so all values come from the same state of the file.
Values read(const SettingsFile& settings) {
    ProfileFile::Snapshot file;
    settings.load(file); // missing or refused: empty, and every option its default
    const QByteArray section(Section);
    Values values;
    for (const Option& o : Table) {
        // The default applies only when no value is found: an empty stored text stays empty, so
        // min becomes "" and not "10". For a switch, "0" gives false, while "abc" gives the
        // table's default. fromRawData copies nothing, which holds because the keys are string
        // literals.
        const std::optional<QByteArray> stored =
            file.read(section, QByteArray::fromRawData(o.key, qstrlen(o.key)));
        if (const auto* member = std::get_if<Text>(&o.member))
            values.*(*member) = stored.value_or(QByteArray(o.textDefault));
        else
            values.*std::get<Switch>(o.member) =
                stored ? Numbers::profileBool(*stored, o.switchDefault) : o.switchDefault;
    }
    return values;
}

// Reads the file at each call, so two calls in a row may see different states of it; the default
// still comes from the table.
QByteArray read(const SettingsFile& settings, Text member) {
    const Option& o = of(member);
    return settings.readString(Section, o.key, QByteArray(o.textDefault));
}

bool read(const SettingsFile& settings, Switch member) {
    const Option& o = of(member);
    return settings.readBool(Section, o.key, o.switchDefault);
}

} // namespace Options
