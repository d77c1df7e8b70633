// What a whole save and a single read of the settings file cost, beside the file system's floor.
#include "platform/Cp932.h"
#include "schedule/ScheduleStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>

namespace {

// A lived-in timetable: most weekday rows used, some titles in Japanese.
Schedule filledSchedule() {
    Schedule s;
    const QByteArray title("\x83\x6A\x83\x85\x81\x5B\x83\x58\x82\x56\x82\x58"); // ニュース７９ in CP932
    for (ListNo n = FirstList; n <= LastList; ++n) {
        ScheduleList& list = s.list(n);
        const int first = list.columns() - 5; // the five weekly fields come last
        for (int row = 1; row <= 8; ++row) {
            if (n == SpecialList)
                list.setCell(row, 0, QByteArray::number(row * 3));
            if (n == EverydayList) {
                list.setCell(row, 0, QByteArray("\x8C\x8E")); // 月
                list.setCell(row, 1, QByteArray("\x8B\xE0")); // 金
            }
            list.setCell(row, first, row % 2 ? "PM" : "AM");
            list.setCell(row, first + 1, QByteArray::number(row));
            list.setCell(row, first + 2, "30");
            list.setCell(row, first + 3, title + QByteArray::number(row));
            list.setCell(row, first + 4, "NHK");
        }
    }
    return s;
}

struct Fixture {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/tivoket-bench-XXXXXX")};
    QString path = dir.filePath(QStringLiteral("tivoket.INI"));
    Schedule schedule = filledSchedule();
    SettingsFile settings{path};

    // The state after a few sessions: the whole save, then the options dialog's keys behind it.
    Fixture() {
        saveSchedule(settings, QPoint(30, 30), schedule);
        SettingsFile::Batch options;
        options.writeInteger("ConfigForm", "Top", 40);
        options.writeInteger("ConfigForm", "Left", 40);
        options.writeString("OPTION", "min", "10");
        options.writeBool("OPTION", "StartUp", false);
        options.writeString("OPTION", "Wave", "/usr/share/sounds/freedesktop/stereo/bell.oga");
        options.writeBool("OPTION", "WavOnOff", false);
        options.writeString("OPTION", "Prg", "");
        options.writeBool("OPTION", "PrgOnOff", true);
        settings.commit(options);
    }
    QByteArray bytes() const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// The least any safe replacement can cost: the same bytes to a new file, fsync, rename.
bool writeFloor(const QByteArray& target, const QByteArray& content) {
    const QByteArray temp = target + ".floor";
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, content.constData(), static_cast<size_t>(content.size())) == content.size() &&
                    ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok && ::rename(temp.constData(), target.constData()) == 0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// A whole save (482 keys) and the floor, taken in turns so that both meet the same disk:
// the medians of both and their ratio are the counters.
void SaveAgainstFloor(benchmark::State& state) {
    Fixture f;
    const QByteArray content = f.bytes();
    const QByteArray target = QFile::encodeName(f.path);
    std::vector<double> save;
    std::vector<double> floor;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        saveSchedule(f.settings, QPoint(30, 30), f.schedule);
        const auto t1 = Clock::now();
        if (!writeFloor(target, content)) {
            state.SkipWithError("the floor write failed");
            break;
        }
        const auto t2 = Clock::now();
        save.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        floor.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    const double s = median(save);
    const double fl = median(floor);
    state.counters["save_us"] = s;
    state.counters["floor_us"] = fl;
    state.counters["ratio"] = fl > 0 ? s / fl : 0.0;
    state.counters["bytes"] = static_cast<double>(content.size());
}
BENCHMARK(SaveAgainstFloor)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// One replacement of the file per key, as a writer without batches would do it.
void NaiveSave(benchmark::State& state) {
    Fixture f;
    const SettingsFile::Batch batch = scheduleBatch(QPoint(30, 30), f.schedule);
    ProfileFile file(f.path);
    for (auto _ : state)
        for (const ProfileFile::Entry& e : batch.entries())
            file.write(e.section, e.key, e.value);
}
BENCHMARK(NaiveSave)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The save's work without the file system: parse, apply 482 keys, serialise.
void ApplyInMemory(benchmark::State& state) {
    Fixture f;
    const QByteArray content = f.bytes();
    const SettingsFile::Batch batch = scheduleBatch(QPoint(30, 30), f.schedule);
    for (auto _ : state) {
        QByteArray c = content;
        IniText::applyAllTo(c, batch.entries());
        benchmark::DoNotOptimize(c.data());
    }
}
BENCHMARK(ApplyInMemory)->Unit(benchmark::kMicrosecond);

// The reminder check's read, once a second: OPTION/min, behind all the schedule sections.
void ReadMin(benchmark::State& state) {
    Fixture f;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.settings.readString("OPTION", "min", "10"));
}
BENCHMARK(ReadMin)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Just opening and reading the file's bytes, the floor of any read.
void ReadFileBytes(benchmark::State& state) {
    Fixture f;
    const QByteArray path = QFile::encodeName(f.path);
    std::string buffer(64 * 1024, '\0');
    for (auto _ : state) {
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        ::close(fd);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(ReadFileBytes)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Start-up's load of all nine lists: 480 reads.
void LoadSchedule(benchmark::State& state) {
    Fixture f;
    Schedule loaded;
    for (auto _ : state)
        loadSchedule(f.settings, loaded);
}
BENCHMARK(LoadSchedule)->Unit(benchmark::kMillisecond);

// Hand-made padding in front of the schedule, in shapes that once made the reader or the
// writer quadratic: many section headers, lines of a lone '[', and very long lines full of
// '[' and '=', and a whole file in UTF-16LE whose padding is mostly characters CP932 has not.
enum Shape { Sections, Brackets, LongLines, Utf16, ShapeCount };
const char* const shapeNames[ShapeCount] = {"sections", "brackets", "long_lines", "utf16"};

QByteArray padding(int shape, qsizetype bytes) {
    QByteArray out;
    out.reserve(bytes + 256 * 1024);
    for (int i = 0; out.size() < bytes; ++i) {
        switch (shape) {
        case Sections:
            out += "[S" + QByteArray::number(i) + "]\r\nk=" + QByteArray::number(i) + "\r\n";
            break;
        case Brackets:
            out += "[\r\n";
            break;
        case Utf16: // values of up to 100,000 characters CP932 has not; the first section is the
                    // schedule's own SUN, so that its title is read and written through them
            out += (i == 0 ? QByteArray("[SUN]\r\n1-ti=") : "[U" + QByteArray::number(i) + "]\r\nk=") +
                   QByteArray(std::min<qsizetype>(100000, bytes / 4), '\x01') + "\r\n";
            break;
        default: {
            QByteArray line = "x" + QByteArray::number(i) + "=";
            line += QByteArray(std::min<qsizetype>(200000, bytes), '[');
            line += "=]\r\n";
            out += line;
        }
        }
    }
    return out;
}

// A settings file of the given shape and size; the schedule and the options come last.
struct PaddedFixture : Fixture {
    PaddedFixture(int shape, qsizetype bytes) {
        QByteArray content = padding(shape, shape == Utf16 ? bytes / 4 : bytes) + this->bytes();
        if (shape == Utf16) {
            // Each \x01 stands for an emoji: two UTF-16 units, four bytes.
            const QString text = Cp932::decodeLossy(content);
            content = QByteArray("\xFF\xFE", 2);
            for (const QChar c : text) {
                const QString unit = c == QChar(1) ? QStringLiteral("\U0001F4FA") : QString(c);
                for (const QChar u : unit) {
                    content.append(static_cast<char>(u.unicode() & 0xFF));
                    content.append(static_cast<char>(u.unicode() >> 8));
                }
            }
        }
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(content);
    }
};

// Time per byte of the file: flat across sizes when the cost is linear.
void setSizeCounters(benchmark::State& state, qsizetype bytes) {
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["ns_per_byte"] =
        benchmark::Counter(static_cast<double>(bytes) / 1e9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Start-up's load of the nine lists from a padded file: linear in the file's size.
void LoadPadded(benchmark::State& state) {
    PaddedFixture f(static_cast<int>(state.range(0)), state.range(1));
    const qsizetype bytes = f.bytes().size();
    Schedule loaded;
    for (auto _ : state)
        loadSchedule(f.settings, loaded);
    setSizeCounters(state, bytes);
    state.SetLabel(shapeNames[state.range(0)]);
}

// The main window's whole save into a padded file: linear in the file's size.
void SavePadded(benchmark::State& state) {
    PaddedFixture f(static_cast<int>(state.range(0)), state.range(1));
    const qsizetype bytes = f.bytes().size();
    for (auto _ : state)
        saveSchedule(f.settings, QPoint(30, 30), f.schedule);
    setSizeCounters(state, bytes);
    state.SetLabel(shapeNames[state.range(0)]);
}

void paddedArgs(benchmark::internal::Benchmark* b) {
    for (int shape = 0; shape < ShapeCount; ++shape)
        for (const qsizetype bytes : {qsizetype(10) << 10, qsizetype(1) << 20, qsizetype(10) << 20})
            b->Args({shape, bytes});
}
BENCHMARK(LoadPadded)->Apply(paddedArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SavePadded)->Apply(paddedArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each benchmark's time (the median where there are repetitions) for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> micros;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const std::string name = r.run_name.args.empty()
                                         ? r.run_name.function_name
                                         : r.run_name.function_name + "/" + r.run_name.args;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type == Run::RT_Iteration || median)
                micros[name] = r.GetAdjustedRealTime() * toMicros(r.time_unit);
            for (const auto& [counter, value] : r.counters)
                micros[name + "." + counter] = value.value;
        }
    }

private:
    static double toMicros(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kNanosecond:
            return 1e-3;
        case benchmark::kMicrosecond:
            return 1.0;
        case benchmark::kMillisecond:
            return 1e3;
        case benchmark::kSecond:
            return 1e6;
        }
        return 1.0;
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto& t = reporter.micros;
    if (t.count("SaveAgainstFloor.ratio"))
        std::printf("\nfull save %.0f us, floor %.0f us (medians, taken in turns): %.2fx the floor "
                    "(target <= 1.5x)\n",
                    t.at("SaveAgainstFloor.save_us"), t.at("SaveAgainstFloor.floor_us"),
                    t.at("SaveAgainstFloor.ratio"));
    if (t.count("NaiveSave") && t.count("SaveAgainstFloor.save_us"))
        std::printf("naive save, one file replacement per key: %.0f us, %.0fx the full save\n",
                    t.at("NaiveSave"), t.at("NaiveSave") / t.at("SaveAgainstFloor.save_us"));
    if (t.count("ReadMin") && t.count("ReadFileBytes"))
        std::printf("read of OPTION/min: median %.1f us (target < 30 us); reading the bytes alone %.1f us\n",
                    t.at("ReadMin"), t.at("ReadFileBytes"));
    for (const char* op : {"LoadPadded", "SavePadded"}) {
        for (int shape = 0; shape < ShapeCount; ++shape) {
            std::string line;
            for (const long bytes : {10L << 10, 1L << 20, 10L << 20}) {
                const std::string key =
                    std::string(op) + "/" + std::to_string(shape) + "/" + std::to_string(bytes);
                if (!t.count(key))
                    continue;
                char cell[96];
                std::snprintf(cell, sizeof cell, "  %.0f KB %.2f ms (%.1f ns/B)", t.at(key + ".bytes") / 1024,
                              t.at(key) / 1e3, t.at(key + ".ns_per_byte"));
                line += cell;
            }
            if (!line.empty())
                std::printf("%s %-10s%s\n", op[0] == 'L' ? "load" : "save", shapeNames[shape], line.c_str());
        }
    }
    return 0;
}
