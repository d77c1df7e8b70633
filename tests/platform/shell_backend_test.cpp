// The shell backend against the test's own scripts: a program starts, a command line does not.
#include "desktop/DesktopShell.h"
#include "platform/Cp932.h"

#include "TempDir.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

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
    DesktopShell shell;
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

} // namespace

#include "shell_backend_test.moc"
