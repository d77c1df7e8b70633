// Saves killed with SIGKILL: a child process runs the main window's whole save of a big
// schedule over and over, and is killed at a random moment within its first few saves, many
// times over. After each kill the file must read back as one complete save (never a mix, never
// an older one), and once the next start has run no temporary file and no journal may be left.
// Both ways of saving are covered: the replacement through a temporary file, and the write in
// place behind a journal where the folder refuses the temporary file.
#include "platform/ProfileFile.h"
#include "schedule/ScheduleStore.h"

#include "FileChecks.h"
#include "OrdinaryUser.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <iostream>
#include <map>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Generation g of the schedule: every cell says g, and the values' length changes with g, so
// that a file written in place over a longer one would show the old tail if it were not cut.
Schedule scheduleOf(int g) {
    Schedule schedule;
    const QByteArray text = QByteArray::number(g) + ":" + QByteArray(120 + (g % 3) * 60, 'a' + char(g % 26));
    for (ListNo n = FirstList; n <= LastList; ++n)
        for (int row = 1; row < GridRows; ++row)
            for (int column = 0; column < schedule.list(n).columns(); ++column)
                schedule.list(n).setCell(row, column, text);
    return schedule;
}

// Top, the first key of a save, carries the generation.
QPoint positionOf(int g) {
    return {7, g};
}

// The file's bytes after save g: every save writes the same keys in the same order, so after
// the first one the file is exactly what that save alone writes into an empty file.
const QByteArray& contentOf(int g) {
    static std::map<int, QByteArray> cache;
    auto it = cache.find(g);
    if (it == cache.end()) {
        QByteArray content;
        IniText::applyAllTo(content, scheduleBatch(positionOf(g), scheduleOf(g)).entries());
        it = cache.emplace(g, std::move(content)).first;
    }
    return it->second;
}

// The generation whose complete save the bytes are, or -1.
int generationOf(const QByteArray& bytes) {
    const std::optional<QByteArray> top = IniText::readFrom(bytes, "MainForm", "Top");
    bool ok = false;
    const int g = top ? top->toInt(&ok) : -1;
    return ok && g >= 0 && bytes == contentOf(g) ? g : -1;
}

enum class Way { Replace, InPlace };

void PrintTo(Way way, std::ostream* os) {
    *os << (way == Way::Replace ? "through a temporary file" : "in place behind a journal");
}

struct Outcome {
    int kills = 0;
    int temporaryLeft = 0; // a kill inside a save through a temporary file
    int journalLeft = 0;   // a kill inside a write in place
    int torn = 0;          // the file itself was not a complete save until the start finished it
};

class CrashSafety : public testing::TestWithParam<Way> {
protected:
    TempDir dir;
    QString folder = dir.file(QStringLiteral("program"));
    QString path = folder + QStringLiteral("/tivoket.INI");
    QString state = dir.file(QStringLiteral("state"));
    QByteArray oldStateHome = qgetenv("XDG_STATE_HOME");
    bool hadStateHome = qEnvironmentVariableIsSet("XDG_STATE_HOME");

    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(state));
        qputenv("XDG_STATE_HOME", QFile::encodeName(state));
        SettingsFile settings(path);
        saveSchedule(settings, positionOf(0), scheduleOf(0));
        ASSERT_EQ(generationOf(TempDir::readBytes(path)), 0);
        if (GetParam() == Way::InPlace) {
            OrdinaryUser::own(dir.path());
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        }
    }
    void TearDown() override {
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        if (hadStateHome)
            qputenv("XDG_STATE_HOME", oldStateHome);
        else
            qunsetenv("XDG_STATE_HOME");
    }

    bool asUser() const { return GetParam() == Way::InPlace; }

    // A child that saves generation from+1, from+2, ... until it is killed. It writes one byte
    // to the pipe when it begins and one after every save.
    pid_t startSaver(int from, int& pipeRead) {
        int fds[2];
        if (::pipe(fds) != 0)
            return -1;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(fds[0]);
            if (asUser() && !OrdinaryUser::becomeOrdinaryUser())
                ::_exit(126);
            SettingsFile settings(path);
            char byte = 0;
            if (::write(fds[1], &byte, 1) != 1)
                ::_exit(1);
            for (int g = from + 1;; ++g) {
                saveSchedule(settings, positionOf(g), scheduleOf(g));
                if (::write(fds[1], &byte, 1) != 1)
                    ::_exit(1);
            }
        }
        ::close(fds[1]);
        pipeRead = fds[0];
        return child;
    }

    void start() {
        const auto finish = [this] {
            SettingsFile(path).finishInterruptedSave();
            return 0;
        };
        if (asUser())
            EXPECT_EQ(OrdinaryUser::run(finish), 0);
        else
            finish();
    }

    // How long one save takes here: the mean of a few saves of a child.
    Clock::duration measureSave() {
        int pipeRead = -1;
        const pid_t child = startSaver(1000, pipeRead);
        char byte = 0;
        EXPECT_EQ(::read(pipeRead, &byte, 1), 1);
        const Clock::time_point begin = Clock::now();
        constexpr int saves = 6;
        for (int i = 0; i < saves; ++i)
            EXPECT_EQ(::read(pipeRead, &byte, 1), 1);
        const Clock::duration one = (Clock::now() - begin) / saves;
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(pipeRead);
        start();
        // Back to a known generation for the kills.
        return one;
    }
};

TEST_P(CrashSafety, AKilledSaveLeavesOneCompleteSaveAndTheNextStartLeavesNothingElse) {
    const Clock::duration save = measureSave();
    int last = generationOf(TempDir::readBytes(path));
    ASSERT_GE(last, 1000) << "the measuring saves left no complete save";
    const std::vector<QString> onlyTheFile = {QStringLiteral("tivoket.INI")};
    const QString journals = state + QStringLiteral("/tivoket");

    // The kills fall uniformly over the first three saves of each child, its start included.
    const auto window = std::chrono::duration_cast<std::chrono::microseconds>(save * 3).count();
    Outcome outcome;
    constexpr int rounds = 150;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round << ", last complete save " << last);
        int pipeRead = -1;
        const pid_t child = startSaver(last, pipeRead);
        ASSERT_GT(child, 0);
        char byte = 0;
        ASSERT_EQ(::read(pipeRead, &byte, 1), 1) << "the saver did not begin";
        ::usleep(static_cast<useconds_t>(QRandomGenerator::global()->bounded(qint64(window) + 1)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(pipeRead);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the saver ended by itself";
        ++outcome.kills;

        // Before the start: the file is one complete save, unless a write in place was cut and
        // its journal waits.
        const bool temporary = entriesOf(folder) != onlyTheFile;
        const std::vector<QString> inState = entriesOf(journals);
        const bool journal = std::any_of(inState.begin(), inState.end(), [](const QString& n) {
            return n.endsWith(QLatin1String(".journal"));
        });
        const int before = generationOf(TempDir::readBytes(path));
        if (before < 0) {
            ++outcome.torn;
            EXPECT_TRUE(GetParam() == Way::InPlace && journal) << "a torn file without a journal";
        } else {
            EXPECT_GE(before, last) << "an older save came back";
        }
        outcome.temporaryLeft += temporary;
        outcome.journalLeft += journal;

        start();
        const int after = generationOf(TempDir::readBytes(path));
        ASSERT_GE(after, last) << "not one complete save, or an older one";
        if (before >= 0 && !journal) {
            EXPECT_EQ(after, before); // the start changes a complete file only to finish a save
        }
        EXPECT_EQ(entriesOf(folder), onlyTheFile);
        EXPECT_EQ(entriesOf(journals), std::vector<QString>{});
        last = after;
        if (HasFailure())
            break;
    }

    // The kills fell inside saves, not only between them.
    if (GetParam() == Way::Replace)
        EXPECT_GT(outcome.temporaryLeft, 0);
    else
        EXPECT_GT(outcome.journalLeft, 0);
    EXPECT_GT(last, 1000) << "no save ever completed between the kills";
    std::cout << "kills " << outcome.kills << ", temporary files left " << outcome.temporaryLeft
              << ", journals left " << outcome.journalLeft << ", torn files finished by the start "
              << outcome.torn << ", one save "
              << std::chrono::duration_cast<std::chrono::microseconds>(save).count() << " us, last save "
              << last << "\n";
}

INSTANTIATE_TEST_SUITE_P(Ways, CrashSafety, testing::Values(Way::Replace, Way::InPlace),
                         [](const testing::TestParamInfo<Way>& info) {
                             return info.param == Way::Replace ? "ThroughATemporaryFile"
                                                               : "InPlaceBehindAJournal";
                         });

} // namespace
