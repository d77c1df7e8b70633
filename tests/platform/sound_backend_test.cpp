// The libcanberra sound against ALSA's file plugin: what the program plays is what arrives.
#include "desktop/CanberraSound.h"
#include "platform/Cp932.h"

#include "TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

#include <canberra.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 16-bit mono samples with a pattern that no other sound shares.
QByteArray samples(int count) {
    QByteArray pcm;
    for (int i = 0; i < count; ++i) {
        const qint16 v = static_cast<qint16>((i * 37) % 4000 - 2000);
        pcm.append(static_cast<char>(v & 0xff)).append(static_cast<char>((v >> 8) & 0xff));
    }
    return pcm;
}

QByteArray le32(quint32 v) {
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b.append(static_cast<char>((v >> (8 * i)) & 0xff));
    return b;
}
QByteArray le16(quint16 v) {
    return le32(v).left(2);
}

QByteArray wave(const QByteArray& pcm) {
    const quint32 rate = 22050;
    return "RIFF" + le32(36 + pcm.size()) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(rate) +
           le32(rate * 2) + le16(2) + le16(16) + "data" + le32(pcm.size()) + pcm;
}

class SoundBackend : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = std::make_unique<TempDir>();
        s_out = s_dir->file(QStringLiteral("out.raw"));
        const QString conf = s_dir->file(QStringLiteral("asound.conf"));
        // Every PCM the process opens is ALSA's default: the file plugin over the null device.
        // The configuration stands alone: the system's, which on a desktop hands the default
        // device to a sound server, is not read.
        TempDir::writeBytes(conf, "pcm.!default { type file slave.pcm { type null } file \"" +
                                      QFile::encodeName(s_out) + "\" format \"raw\" }\n");
        qputenv("ALSA_CONFIG_PATH", QFile::encodeName(conf));
        qputenv("CANBERRA_DRIVER", "alsa");
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    void SetUp() override { QFile::remove(s_out); }

    // What has arrived once at least `bytes` are there (or the time is up).
    static QByteArray arrived(qsizetype bytes) {
        for (int waited = 0; waited < 5000 && QFileInfo(s_out).size() < bytes; waited += 20)
            QTest::qWait(20);
        QTest::qWait(50);
        return TempDir::readBytes(s_out);
    }

    // The sound theme's bell as libcanberra itself plays it, once for the whole run. The
    // context is kept, as the backend keeps its own: destroying one unloads the driver while
    // its thread may still be returning.
    static QByteArray bell() {
        static const QByteArray played = [] {
            QFile::remove(s_out);
            static ca_context* c = nullptr;
            EXPECT_EQ(ca_context_create(&c), CA_SUCCESS);
            EXPECT_EQ(ca_context_play(c, 7, CA_PROP_EVENT_ID, "bell", static_cast<const char*>(nullptr)),
                      CA_SUCCESS);
            int playing = 1;
            for (int waited = 0; waited < 5000 && playing; waited += 20) {
                QTest::qWait(20);
                ca_context_playing(c, 7, &playing);
            }
            QTest::qWait(50);
            return TempDir::readBytes(s_out);
        }();
        return played;
    }

    static std::unique_ptr<TempDir> s_dir;
    static QString s_out;
};
std::unique_ptr<TempDir> SoundBackend::s_dir;
QString SoundBackend::s_out;

TEST_F(SoundBackend, PlaysTheWaveSamplesWhateverThePathLooksLike) {
    const QByteArray pcm = samples(3000);
    const QString longFolder =
        s_dir->file(QString(120, QLatin1Char('d')) + QLatin1Char('/') + QString(120, QLatin1Char('e')));
    ASSERT_TRUE(QDir().mkpath(longFolder));
    const QStringList files = {s_dir->file(QStringLiteral("chime.wav")),
                               s_dir->file(QStringLiteral("お知らせ 音.wav")),
                               longFolder + QStringLiteral("/long-path-chime.wav")};
    CanberraSound sound;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        TempDir::writeBytes(file, wave(pcm));
        const QByteArray setting = Cp932::encode(file).value();
        if (file.startsWith(longFolder)) {
            ASSERT_GT(setting.size(), 256);
        }
        QFile::remove(s_out);
        sound.play(setting);
        EXPECT_EQ(arrived(pcm.size()), pcm);
    }
}

TEST_F(SoundBackend, AFileThatCannotBePlayedGivesTheBell) {
    const QByteArray theBell = bell();
    ASSERT_GT(theBell.size(), 1000) << "the sound theme's bell did not play";
    const QString notWave = s_dir->file(QStringLiteral("notes.wav"));
    TempDir::writeBytes(notWave, "not a sound at all");

    CanberraSound sound;
    const QByteArray settings[] = {Cp932::encode(s_dir->file(QStringLiteral("missing.wav"))).value(),
                                   Cp932::encode(notWave).value(), QByteArray()};
    for (const QByteArray& setting : settings) {
        SCOPED_TRACE(setting.toStdString());
        QFile::remove(s_out);
        sound.play(setting);
        EXPECT_EQ(arrived(theBell.size()), theBell);
    }
}

TEST_F(SoundBackend, OnlyARegularFileIsHandedOnAnythingElseGivesTheBellAtOnce) {
    const QByteArray theBell = bell();
    ASSERT_GT(theBell.size(), 1000) << "the sound theme's bell did not play";
    const QString fifo = s_dir->file(QStringLiteral("chime-fifo.wav"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString linkToFifo = s_dir->file(QStringLiteral("link-to-fifo.wav"));
    ASSERT_TRUE(QFile::link(fifo, linkToFifo));
    const QString folder = s_dir->file(QStringLiteral("folder.wav"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString linked = s_dir->file(QStringLiteral("linked.wav"));
    const QByteArray pcm = samples(2000);
    TempDir::writeBytes(s_dir->file(QStringLiteral("target.wav")), wave(pcm));
    ASSERT_TRUE(QFile::link(s_dir->file(QStringLiteral("target.wav")), linked));

    struct Case {
        QString file;
        bool plays; // the file's own samples, else the bell
    };
    const Case cases[] = {
        {fifo, false},
        {linkToFifo, false},
        {folder, false},
        {QStringLiteral("/dev/zero"), false},
        {QStringLiteral("/dev/null"), false},
        {linked, true}, // a link to a regular file is followed
    };
    CanberraSound sound;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QFile::remove(s_out);
        // A play that opened the FIFO would wait for a writer for ever.
        ::alarm(20);
        sound.play(Cp932::encode(c.file).value());
        ::alarm(0);
        if (c.plays)
            EXPECT_EQ(arrived(pcm.size()), pcm);
        else
            EXPECT_EQ(arrived(theBell.size()), theBell);
    }
}

// Each instance of the backend once played and let go, as the windows' tests do.
TEST_F(SoundBackend, ManyBackendsOneAfterTheOtherStayHealthy) {
    const QByteArray pcm = samples(500);
    const QString file = s_dir->file(QStringLiteral("short.wav"));
    TempDir::writeBytes(file, wave(pcm));
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        QFile::remove(s_out);
        {
            CanberraSound sound;
            sound.play(Cp932::encode(file).value());
            if (i % 2 == 0) {
                EXPECT_EQ(arrived(pcm.size()), pcm);
            }
        } // destroyed while the sound may still be playing
    }
    CanberraSound last;
    QFile::remove(s_out);
    last.play(Cp932::encode(file).value());
    EXPECT_EQ(arrived(pcm.size()), pcm) << "sound still works after many backends came and went";
}

} // namespace
