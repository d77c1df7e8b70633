// The programme guide beside its floor: a plain QXmlStreamReader read of the same file. A week
// of 50 channels (8,800 programmes with descriptions, about 9.4 MB) read and listed, a guide of
// about 30 MB, a search per key over the week, and the memory the listed week takes.
#include "guide/GuideModel.h"
#include "guide/XmltvReader.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <benchmark/benchmark.h>
#include <malloc.h>

// In use on the heap, large blocks (mapped on their own) included.
static size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

namespace {

const char* const Titles[] = {"ニュース７",
                              "クローズアップ現代",
                              "ドラマ１０「作りかけの家」",
                              "きょうの料理",
                              "ねほりんぱほりん",
                              "ＮＨＫスペシャル　深海の巨大生物",
                              "大河ドラマ　べらぼう",
                              "ブラタモリ「京都・東山」",
                              "プロフェッショナル　仕事の流儀",
                              "ワールドビジネスサテライト",
                              "アニメ　進撃の巨人～最終章～"};

// A week from 2027-01-04 00:00 +0900 on `channels` channels, `perChannel` programmes each.
QByteArray week(int channels, int perChannel, int descBytes) {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n<tv>\n";
    for (int c = 0; c < channels; ++c)
        xml += "  <channel id=\"ch" + QByteArray::number(c) +
               ".bench\"><display-name lang=\"ja\">チャンネル" + QByteArray::number(c) +
               "</display-name></channel>\n";
    const QByteArray desc = QString(descBytes / 3, QChar(0x3042)).toUtf8(); // あ…: 3 bytes each
    const QDateTime first(QDate(2027, 1, 4), QTime(0, 0), Qt::OffsetFromUTC, 9 * 3600);
    const auto stamp = [&](qint64 minutes) {
        return first.addSecs(minutes * 60).toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + " +0900";
    };
    for (int c = 0; c < channels; ++c) {
        for (int i = 0; i < perChannel; ++i) {
            const qint64 start = qint64{i} * 7 * 24 * 60 / perChannel,
                         stop = qint64{i + 1} * 7 * 24 * 60 / perChannel;
            xml += "  <programme start=\"" + stamp(start) + "\" stop=\"" + stamp(stop) + "\" channel=\"ch" +
                   QByteArray::number(c) + ".bench\">\n    <title lang=\"ja\">" +
                   Titles[(c + i) % std::size(Titles)] + "</title>\n    <desc lang=\"ja\">" + desc +
                   "</desc>\n    <category lang=\"ja\">ドラマ</category>\n  </programme>\n";
        }
    }
    return xml + "</tv>\n";
}

struct Files {
    QTemporaryDir dir;
    QString weekPath = dir.filePath(QStringLiteral("week.xml"));
    QString bigPath = dir.filePath(QStringLiteral("big.xml"));
    qint64 weekBytes = 0, bigBytes = 0;
    Files() {
        weekBytes = write(weekPath, week(50, 176, 825));
        bigBytes = write(bigPath, week(160, 176, 825));
    }
    static qint64 write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return bytes.size();
    }
};

const Files& files() {
    static const Files f;
    return f;
}

// Monday 2027-01-04 00:00 in Tokyo: the whole week is still to come.
const qint64 Now = QDateTime(QDate(2027, 1, 3), QTime(15, 0), Qt::UTC).toMSecsSinceEpoch();

void floorRead(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&f);
    qint64 elements = 0;
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement)
            ++elements;
    benchmark::DoNotOptimize(elements);
}

void BM_Floor_QXmlStreamReader(benchmark::State& state) {
    files(); // made before the timing
    for (auto _ : state)
        floorRead(files().weekPath);
    state.SetBytesProcessed(state.iterations() * files().weekBytes);
    state.counters["MB"] = double(files().weekBytes) / 1e6;
}
BENCHMARK(BM_Floor_QXmlStreamReader)->Unit(benchmark::kMillisecond);

void BM_Guide_ReadAndList(benchmark::State& state) {
    const QString& path = state.range(0) ? files().bigPath : files().weekPath;
    int listed = 0;
    for (auto _ : state) {
        const GuideResult r = Xmltv::readFile(path);
        GuideModel model;
        model.setGuide(r.guide, Now);
        listed = model.programmeCount();
    }
    state.counters["programmes"] = listed;
    state.SetBytesProcessed(state.iterations() * (state.range(0) ? files().bigBytes : files().weekBytes));
}
BENCHMARK(BM_Guide_ReadAndList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The read and list of the week as a multiple of the floor, both timed here in turn.
void BM_Guide_ReadAndListOverFloor(benchmark::State& state) {
    double ratio = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        floorRead(files().weekPath);
        const auto t1 = std::chrono::steady_clock::now();
        const GuideResult r = Xmltv::readFile(files().weekPath);
        GuideModel model;
        model.setGuide(r.guide, Now);
        const auto t2 = std::chrono::steady_clock::now();
        ratio = std::chrono::duration<double>(t2 - t1) / std::chrono::duration<double>(t1 - t0);
    }
    state.counters["x_floor"] = ratio;
}
BENCHMARK(BM_Guide_ReadAndListOverFloor)->Unit(benchmark::kMillisecond);

// One key of a search typed over the listed week.
void BM_Guide_SearchKey(benchmark::State& state) {
    GuideModel model;
    model.setGuide(Xmltv::readFile(files().weekPath).guide, Now);
    const QStringList keys = {QStringLiteral("ど"),
                              QStringLiteral("どら"),
                              QStringLiteral("どらま"),
                              QStringLiteral("ドラマ１"),
                              QStringLiteral("ﾁｬﾝﾈﾙ4"),
                              QStringLiteral("チャンネル49"),
                              QString()};
    qsizetype i = 0;
    for (auto _ : state)
        model.setFilter(keys[i++ % keys.size()]);
    state.counters["programmes"] = model.programmeCount();
}
BENCHMARK(BM_Guide_SearchKey)->Unit(benchmark::kMillisecond);

// The heap the listed week takes, against the text it shows (every cell of every row, UTF-16),
// and what is left of it once the list is cleared.
void BM_Guide_Memory(benchmark::State& state) {
    double overText = 0, left = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const size_t before = heapInUse();
        GuideModel model;
        qint64 text = 0;
        {
            const GuideResult r = Xmltv::readFile(files().weekPath);
            model.setGuide(r.guide, Now);
        }
        for (int row = 0; row < model.rowCount(); ++row)
            for (int column = 0; column < GuideModel::Columns; ++column)
                text += model.index(row, column).data().toString().size() * 2;
        const size_t listed = heapInUse();
        model.clear();
        malloc_trim(0); // freed small blocks held in the allocator's fast lists count as used until then
        const size_t after = heapInUse();
        overText = double(listed - before) / double(text);
        left = double(after > before ? after - before : 0);
    }
    state.counters["heap_x_text"] = overText;
    state.counters["left_bytes"] = left;
}
BENCHMARK(BM_Guide_Memory)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
