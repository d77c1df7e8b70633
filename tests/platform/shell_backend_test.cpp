// The shell backend against the test's own scripts: a program starts, a command line does not.
#include "desktop/DesktopShell.h"
#include "platform/Cp932.h"

#include "TempDir.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

namespace {

// Stands in for the desktop's default application: records what it was asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void openUrl(const QUrl& url) { urls << url; }
};

class ShellBackend : public ::testing::Test {
protected:
    void SetUp() override { QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "openUrl"); }
    void TearDown() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    // A script that writes its argument count into the marker file.
    QString script(const QString& name) {
        const QString path = dir.file(name);
        TempDir::writeBytes(path, "#!/bin/sh\necho \"$#\" > '" + QFile::encodeName(marker) + "'\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QByteArray waitForMarker(int ms) {
        for (int waited = 0; waited < ms && !QFileInfo::exists(marker); waited += 20)
            QTest::qWait(20);
        QTest::qWait(50);
        return TempDir::readBytes(marker);
    }

    TempDir dir;
    QString marker = dir.file(QStringLiteral("marker"));
    UrlRecorder recorder;
    // No opener on its PATH: files that are not programs go to Qt's handler, the recorder.
    DesktopShell shell{{"PATH=" + QFile::encodeName(dir.file(QStringLiteral("no-opener")))}};
};

TEST_F(ShellBackend, StartsAnExecutableFileWithNoArguments) {
    for (const QString& name : {QStringLiteral("viewer"), QStringLiteral("テレビ 視聴.sh")}) {
        SCOPED_TRACE(name.toStdString());
        QFile::remove(marker);
        EXPECT_TRUE(shell.open(Cp932::encode(script(name)).value()));
        EXPECT_EQ(waitForMarker(5000), "0\n");
    }
    EXPECT_TRUE(recorder.urls.isEmpty());
}

TEST_F(ShellBackend, OpensAnyOtherFileWithTheDesktop) {
    const QString page = dir.file(QStringLiteral("番組表.html"));
    TempDir::writeBytes(page, "<p>");
    EXPECT_TRUE(shell.open(Cp932::encode(page).value()));
    EXPECT_EQ(recorder.urls, QList<QUrl>{QUrl::fromLocalFile(page)});
}

// The desktop's opener found on the start's PATH gets the file as its one argument and the
// start's environment, as a started program does.
TEST_F(ShellBackend, TheDesktopsOpenerGetsTheFileAndTheStartsEnvironment) {
    const QString bin = dir.file(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString opener = bin + QStringLiteral("/xdg-open");
    TempDir::writeBytes(opener, "#!/bin/sh\nprintf '%s|%s|%s\\n' \"$#\" \"$1\" \"${TZ-unset}\" > '" +
                                    QFile::encodeName(marker) + "'\n");
    QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString page = dir.file(QStringLiteral("番組 表.html"));
    TempDir::writeBytes(page, "<p>");

    DesktopShell withOpener({"PATH=" + QFile::encodeName(bin) + ":/usr/bin:/bin"});
    EXPECT_TRUE(withOpener.open(Cp932::encode(page).value()));
    EXPECT_EQ(QString::fromUtf8(waitForMarker(5000)), QStringLiteral("1|%1|unset\n").arg(page));
    EXPECT_TRUE(recorder.urls.isEmpty());
}

TEST_F(ShellBackend, TextThatDoesNotNameAFileStartsNothing) {
    const QString x = script(QStringLiteral("x"));
    const QByteArray path = QFile::encodeName(x);
    const QByteArray refused[] = {
        path + "; touch " + QFile::encodeName(marker),
        path + " --fullscreen",
        "sh -c 'touch " + QFile::encodeName(marker) + "'",
        QFile::encodeName(dir.file(QStringLiteral("missing"))),
        path + "\x81", // not CP932
        QByteArray(),
    };
    for (const QByteArray& setting : refused) {
        SCOPED_TRACE(setting.toStdString());
        EXPECT_FALSE(shell.open(setting));
    }
    EXPECT_EQ(waitForMarker(300), QByteArray());
    EXPECT_TRUE(recorder.urls.isEmpty());
}

// A relative setting never reaches into the working folder, which may be a shared one where
// anybody can leave a program of that name: a bare name is looked up on the PATH only, a
// relative path with a folder in it is the program's own folder's.
TEST_F(ShellBackend, ARelativeProgramIsNeverTakenFromTheWorkingFolder) {
    const auto program = [this](const QString& path, const QByteArray& who) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        TempDir::writeBytes(path, "#!/bin/sh\necho " + who + " > '" + QFile::encodeName(marker) + "'\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    const QString working = dir.file(QStringLiteral("shared"));
    const QString bin = dir.file(QStringLiteral("bin"));
    const QString own = dir.file(QStringLiteral("own"));
    for (const char* name : {"tvviewer", "sub/tvviewer", "テレビ"})
        program(working + QLatin1Char('/') + QString::fromUtf8(name), "working");
    program(bin + QStringLiteral("/tvviewer"), "path");
    program(own + QStringLiteral("/sub/tvviewer"), "own");
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(working));

    const struct {
        const char* setting;
        QByteArray path;
        QByteArray started; // empty: nothing is started
    } cases[] = {
        {"tvviewer", QFile::encodeName(bin), "path\n"},
        {"tvviewer", QFile::encodeName(dir.file(QStringLiteral("empty"))), {}},
        // A shell reads an empty entry and "." as the working folder; here they are skipped.
        {"tvviewer", "::.:" + QFile::encodeName(dir.file(QStringLiteral("empty"))), {}},
        {"テレビ", QFile::encodeName(bin), {}},
        {"sub/tvviewer", QFile::encodeName(bin), "own\n"},
        {"./tvviewer", QFile::encodeName(bin), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " PATH=" + c.path.toStdString());
        QFile::remove(marker);
        DesktopShell started({"PATH=" + c.path}, own);
        EXPECT_EQ(started.open(Cp932::encode(QString::fromUtf8(c.setting)).value()), !c.started.isEmpty());
        EXPECT_EQ(waitForMarker(c.started.isEmpty() ? 300 : 5000), c.started);
    }
    QDir::setCurrent(before);
    EXPECT_TRUE(recorder.urls.isEmpty());
}

// What the program found at start is what a started program gets: not the TZ it set for
// itself later, not a variable it set or removed since, and no descriptor but 0, 1 and 2
// (here one without close-on-exec, as a library may leave one open).
TEST_F(ShellBackend, AStartedProgramGetsTheStartsEnvironmentAndOnlyTheStandardDescriptors) {
    const QString envFile = dir.file(QStringLiteral("env"));
    const QString path = dir.file(QStringLiteral("probe"));
    TempDir::writeBytes(path, "#!/bin/sh\nenv > '" + QFile::encodeName(envFile) +
                                  "'\nexec ls -l /proc/self/fd > '" + QFile::encodeName(marker) + "'\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const bool hadTz = qEnvironmentVariableIsSet("TZ");
    const QByteArray tz = qgetenv("TZ");
    qputenv("TIVOKET_PROBE_AT_START", "kept");
    DesktopShell started(DesktopShell::environmentNow());
    qputenv("TZ", ":/etc/localtime");
    qputenv("TIVOKET_PROBE_LATER", "set later");
    qunsetenv("TIVOKET_PROBE_AT_START");
    int leak[2];
    ASSERT_EQ(::pipe(leak), 0);
    ASSERT_EQ(::dup2(leak[1], 251), 251);

    const bool ok = started.open(Cp932::encode(path).value());
    ::close(251);
    ::close(leak[0]);
    ::close(leak[1]);
    if (hadTz)
        qputenv("TZ", tz);
    else
        qunsetenv("TZ");
    qunsetenv("TIVOKET_PROBE_LATER");
    ASSERT_TRUE(ok);

    QByteArray listing;
    for (int waited = 0; waited < 5000 && !listing.endsWith('\n'); waited += 20) {
        QTest::qWait(20);
        listing = TempDir::readBytes(marker);
    }
    const QList<QByteArray> env = TempDir::readBytes(envFile).split('\n');
    EXPECT_TRUE(env.contains("TIVOKET_PROBE_AT_START=kept"));
    EXPECT_FALSE(std::any_of(env.begin(), env.end(),
                             [](const QByteArray& l) { return l.startsWith("TIVOKET_PROBE_LATER="); }));
    const auto tzLine =
        std::find_if(env.begin(), env.end(), [](const QByteArray& l) { return l.startsWith("TZ="); });
    if (hadTz)
        EXPECT_TRUE(tzLine != env.end() && *tzLine == "TZ=" + tz);
    else
        EXPECT_TRUE(tzLine == env.end()) << tzLine->constData();

    // ls's own look at the folder aside, only the standard descriptors are open.
    QList<int> open;
    for (const QByteArray& line : listing.split('\n')) {
        const qsizetype arrow = line.indexOf(" -> ");
        if (arrow < 0 || QRegularExpression(QStringLiteral("^/proc/\\d+/fd$"))
                             .match(QString::fromLocal8Bit(line.sliced(arrow + 4)))
                             .hasMatch())
            continue;
        open << line.left(arrow).split(' ').last().toInt();
    }
    std::sort(open.begin(), open.end());
    EXPECT_EQ(open, (QList<int>{0, 1, 2})) << listing.constData();
}

} // namespace

#include "shell_backend_test.moc"
