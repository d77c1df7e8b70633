// The XMLTV reader: QXmlStreamReader over the file or the bytes, gzip unpacked by zlib on the way.
#include "guide/XmltvReader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QXmlStreamReader>
#include <algorithm>
#include <numeric>
#include <zlib.h>

namespace {

// Bounds both one read from the source and one readData result, so the cancel flag, the cap and
// the progress are looked at again after at most 64 KB of output.
constexpr qint64 PieceBytes = 64 * 1024;

// The input as the XML reader sees it: the source's bytes, unpacked when they are gzip,
// counted against the cap, with the progress and the cancel looked at on each piece.
class InputDevice final : public QIODevice {
public:
    enum class Problem { None, Cancelled, TooLarge, GzipCut, GzipBroken };

    // The source must already be open for reading, and both it and the control are kept by
    // reference, so they have to outlive the device.
    InputDevice(QIODevice& source, qint64 size, const Xmltv::ReadControl& control)
        : m_source(source), m_size(size), m_control(control) {
        // Peeking leaves the two bytes in the source, so either path still starts at byte 0. Input
        // shorter than two bytes leaves zeros in m_magic and is taken as plain.
        m_source.peek(m_magic, 2);
        if (static_cast<unsigned char>(m_magic[0]) == 0x1f &&
            static_cast<unsigned char>(m_magic[1]) == 0x8b) {
            m_gzip = true;
            m_zs = {};
            inflateInit2(&m_zs, 15 + 16); // gzip only
            m_in.resize(PieceBytes);
        }
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    ~InputDevice() override {
        // The zlib state was set up only for gzip input, so only then is there something to
        // release.
        if (m_gzip)
            inflateEnd(&m_zs);
    }

    bool isSequential() const override { return true; }
    // The end is known only once a read has found nothing more or has failed: the size of the
    // source says nothing about the unpacked length.
    bool atEnd() const override { return m_done && QIODevice::bytesAvailable() == 0; }
    Problem problem() const { return m_problem; }

protected:
    qint64 writeData(const char*, qint64) override { return -1; }

    qint64 readData(char* data, qint64 maxlen) override {
        // Once done, further reads do not touch the source again: a clean end keeps giving 0, a
        // recorded problem keeps giving -1.
        if (m_done)
            return m_problem == Problem::None ? 0 : -1;
        if (m_control.cancel && m_control.cancel->load())
            return fail(Problem::Cancelled);
        const qint64 n = m_gzip ? inflateInto(data, maxlen) : plainInto(data, maxlen);
        if (n < 0)
            return n;
        // Counts bytes after unpacking, so a small gzip that expands hugely is stopped too. With a
        // cap of 100, a total of 100 passes and 101 fails, and the piece that crosses the cap is
        // not handed on.
        m_total += n;
        if (m_total > m_control.maxBytes)
            return fail(Problem::TooLarge);
        report();
        return n;
    }

private:
    // The XML reader only sees its input stop; the reason stays in m_problem, which readDevice
    // looks at before the parser's own error.
    qint64 fail(Problem problem) {
        m_problem = problem;
        m_done = true;
        return -1;
    }

    void report() {
        if (!m_control.progress || m_size <= 0)
            return;
        // Measured by the position in the source, so gzip input progresses by its compressed
        // bytes: 32768 of 131072 gives 250. The callback runs inside the read, and only when the
        // value has changed.
        const int permille = static_cast<int>(std::min<qint64>(1000, m_source.pos() * 1000 / m_size));
        if (permille != m_permille) {
            m_permille = permille;
            m_control.progress(permille);
        }
    }

    qint64 plainInto(char* data, qint64 maxlen) {
        const qint64 n = m_source.read(data, std::min(maxlen, PieceBytes));
        if (n <= 0)
            m_done = true;
        return std::max<qint64>(n, 0);
    }

    qint64 inflateInto(char* data, qint64 maxlen) {
        m_zs.next_out = reinterpret_cast<Bytef*>(data);
        m_zs.avail_out = static_cast<uInt>(std::min(maxlen, PieceBytes));
        const uInt wanted = m_zs.avail_out;
        // Loops until at least one byte comes out. inflate may consume input, such as a gzip
        // header, without producing anything, and returning 0 then would look like the end of the
        // document.
        while (m_zs.avail_out == wanted) {
            // Input left over from an earlier call is used up first. m_in must not be refilled
            // before that, because next_in still points into it.
            if (m_zs.avail_in == 0 && !m_sourceEnded) {
                const qint64 got = m_source.read(m_in.data(), PieceBytes);
                if (got <= 0)
                    m_sourceEnded = true;
                m_zs.next_in = reinterpret_cast<Bytef*>(m_in.data());
                m_zs.avail_in = static_cast<uInt>(std::max<qint64>(got, 0));
            }
            if (m_zs.avail_in == 0 && m_sourceEnded) {
                // Running out of input is a proper end only after a gzip member was completed;
                // otherwise the data was cut.
                if (!m_memberEnded)
                    return wanted != m_zs.avail_out ? wanted - m_zs.avail_out : fail(Problem::GzipCut);
                m_done = true;
                return 0;
            }
            const int rc = inflate(&m_zs, Z_NO_FLUSH);
            if (rc == Z_STREAM_END) {
                m_memberEnded = true;
                // The reset keeps next_in and avail_in, so unpacking goes on with the byte after
                // the finished member.
                inflateReset(&m_zs); // a next member may follow (concatenated gzip)
            } else if (rc == Z_OK || rc == Z_BUF_ERROR) {
                // Output after a reset means another member is under way, which must reach its own
                // end as well. Z_BUF_ERROR only says that no progress was possible, so the loop
                // goes round for more input.
                if (wanted != m_zs.avail_out)
                    m_memberEnded = false;
            } else {
                return fail(Problem::GzipBroken);
            }
        }
        return wanted - m_zs.avail_out;
    }

    QIODevice& m_source;
    qint64 m_size;
    const Xmltv::ReadControl& m_control;
    char m_magic[2] = {0, 0};
    bool m_gzip = false;
    z_stream m_zs{};
    QByteArray m_in;
    bool m_sourceEnded = false;
    bool m_memberEnded = false;
    bool m_done = false;
    Problem m_problem = Problem::None;
    qint64 m_total = 0;
    // Starts outside 0..1000 so that the first report is sent even when it is 0.
    int m_permille = -1;
};

// Whether a message of the XML reader is one of its own texts (as translated where it runs).
bool isReaderText(const QString& message, const char* source) {
    // The reader offers these errors only as text, so the same translation is looked up and
    // compared. With a %1 the parts around it must match: "Encoding X is unsupported" fits
    // "Encoding " and " is unsupported".
    const QString text = QCoreApplication::translate("QXmlStream", source);
    const qsizetype hole = text.indexOf(QLatin1String("%1"));
    if (hole < 0)
        return message == text;
    return message.startsWith(text.left(hole)) && message.endsWith(text.mid(hole + 2));
}

// Builds a Guide in one pass over the document, then settles in finish() what needs all of it. Use
// it once: call parse(), then take guide(). m_ids maps a channel id to its index in
// m_guide.channels, and m_declared runs parallel to that list, so the three must grow together.
class Parser {
public:
    Parser(QIODevice& device, const Xmltv::ReadControl& control) : m_reader(&device), m_control(control) {}

    // Empty when the guide was read; else why not.
    QString parse() {
        if (!findRoot())
            return m_error;
        if (m_reader.name() != QLatin1String("tv"))
            return QStringLiteral("XMLTV の番組表ではありません（最初の要素が <%1> です）。")
                .arg(m_reader.name());
        int count = 0;
        while (m_reader.readNextStartElement()) {
            const QStringView name = m_reader.name();
            if (name == QLatin1String("programme"))
                readProgramme();
            else if (name == QLatin1String("channel"))
                readChannel();
            else
                m_reader.skipCurrentElement();
            // Looked at after every 256th child of the root, since one piece of input can hold
            // many elements. The text returned is not shown: readDevice checks the flag itself
            // before it uses the error.
            if (++count % 256 == 0 && m_control.cancel && m_control.cancel->load())
                return QStringLiteral("cancelled");
        }
        // readNextStartElement() gives false both at the root's end tag and on an error, so the
        // two are told apart here before finish() works on the lists.
        if (m_reader.hasError())
            return readerError();
        finish();
        return {};
    }

    Guide& guide() { return m_guide; }

private:
    // Up to the root element: a document type that declares entities is refused here, before
    // any reference to them could be read.
    bool findRoot() {
        while (!m_reader.atEnd()) {
            const QXmlStreamReader::TokenType token = m_reader.readNext();
            if (token == QXmlStreamReader::DTD && !m_reader.entityDeclarations().isEmpty()) {
                m_error = QStringLiteral("実体（ENTITY）を宣言した番組表は読みません。");
                return false;
            }
            if (token == QXmlStreamReader::StartElement) {
                // Lets readerError() tell a guide that broke off from input that never had a root
                // element.
                m_started = true;
                return true;
            }
        }
        m_error =
            m_reader.hasError() ? readerError() : QStringLiteral("XML ではありません（中身がありません）。");
        return false;
    }

    QString readerError() const {
        const QString message = m_reader.errorString();
        // Tested first because a cut input has its own error code, while the encoding errors below
        // can only be known by their text.
        if (m_reader.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            return m_started ? QStringLiteral("番組表が途中で切れています。")
                             : QStringLiteral("XML ではありません（中身がありません）。");
        if (isReaderText(message, "Encountered incorrectly encoded content.") ||
            isReaderText(message, "Encoding %1 is unsupported"))
            return QStringLiteral("文字コードの宣言と中身が合いません（%1）。").arg(message);
        if (!m_started)
            return QStringLiteral("XML ではありません（%1）。").arg(message);
        return QStringLiteral("番組表の XML に誤りがあります（%1 行目: %2）。")
            .arg(m_reader.lineNumber())
            .arg(message);
    }

    // Gives the index of a channel, adding it as undeclared when the id is new. A programme may
    // therefore come before its channel element; readChannel() later finds the same entry and
    // marks it declared.
    int channelIndex(const QString& id) {
        const auto found = m_ids.constFind(id);
        if (found != m_ids.cend())
            return found.value();
        const int index = static_cast<int>(m_guide.channels.size());
        m_guide.channels.push_back({id, id});
        m_declared.push_back(false);
        m_ids.insert(id, index);
        return index;
    }

    void readChannel() {
        // The id has to be read before the loop moves the reader on to the child elements.
        const int index = channelIndex(m_reader.attributes().value(QLatin1String("id")).toString());
        bool named = false;
        while (m_reader.readNextStartElement()) {
            // The first display-name that is not blank wins; without one the entry keeps what
            // channelIndex() gave it.
            if (!named && m_reader.name() == QLatin1String("display-name")) {
                const QString name = m_reader.readElementText().trimmed();
                if (!name.isEmpty()) {
                    m_guide.channels[static_cast<std::size_t>(index)].name =
                        QString(name.constData(), name.size());
                    named = true;
                }
            } else {
                m_reader.skipCurrentElement();
            }
        }
        m_declared[static_cast<std::size_t>(index)] = true;
    }

    void readProgramme() {
        // Kept as a local object because the values are still needed as views while the times are
        // parsed, and the reader leaves this element below.
        const QXmlStreamAttributes attributes = m_reader.attributes();
        GuideProgramme p;
        const bool started = Xmltv::parseTime(attributes.value(QLatin1String("start")), p.start);
        // A stop that is missing, unreadable or not after the start becomes 0, the mark for "no
        // stop" that finish() looks for.
        if (!Xmltv::parseTime(attributes.value(QLatin1String("stop")), p.stop) || p.stop <= p.start)
            p.stop = 0;
        const QString channel = attributes.value(QLatin1String("channel")).toString();
        bool japanese = false;
        while (m_reader.readNextStartElement()) {
            // The first title that is not blank is taken, and a Japanese one replaces it; after
            // that, further titles are skipped. With "News" (en), "ニュース" (ja) and "Late" (en), the
            // second is kept.
            if (m_reader.name() == QLatin1String("title") && (p.title.isEmpty() || !japanese)) {
                // The language must be read first: readElementText() moves the reader to the end
                // tag, where the attributes are gone.
                const bool ja =
                    m_reader.attributes().value(QLatin1String("lang")).startsWith(QLatin1String("ja"));
                const QString title = m_reader.readElementText().trimmed();
                if (!title.isEmpty() && (p.title.isEmpty() || ja)) {
                    p.title = QString(title.constData(), title.size()); // no spare room: the list keeps it
                    japanese = ja;
                }
            } else {
                m_reader.skipCurrentElement();
            }
        }
        // A programme cut off by an error is neither stored nor counted; parse() reports the
        // error.
        if (m_reader.hasError())
            return;
        // Each dropped programme is counted once: one with neither a title nor a valid start
        // counts only as untitled.
        if (p.title.isEmpty()) {
            ++m_guide.withoutTitle;
            return;
        }
        if (!started) {
            ++m_guide.badStart;
            return;
        }
        // Looked up only after the checks, so a dropped programme adds no channel.
        p.channel = channelIndex(channel);
        m_guide.programmes.push_back(std::move(p));
    }

    // Programmes of channels the guide never declares go; a programme without a stop ends
    // where the next one of its channel starts.
    void finish() {
        auto& programmes = m_guide.programmes;
        const auto before = programmes.size();
        // This has to wait for the whole document, as a channel may be declared after its
        // programmes. It also has to come before the ordering below, which holds indices into the
        // list.
        std::erase_if(programmes, [this](const GuideProgramme& p) {
            return !m_declared[static_cast<std::size_t>(p.channel)];
        });
        m_guide.unknownChannel = static_cast<int>(before - programmes.size());
        // Sorts indices instead of the programmes, so the list itself keeps the order of the
        // document.
        std::vector<std::size_t> order(programmes.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return std::tie(programmes[a].channel, programmes[a].start) <
                   std::tie(programmes[b].channel, programmes[b].start);
        });
        for (std::size_t i = 0; i + 1 < order.size(); ++i) {
            GuideProgramme& p = programmes[order[i]];
            const GuideProgramme& next = programmes[order[i + 1]];
            // Starts of 1000 and 2000 on one channel give the first a stop of 2000. The last
            // programme of a channel, or one that starts together with its successor, keeps 0.
            if (p.stop == 0 && next.channel == p.channel && next.start > p.start)
                p.stop = next.start;
        }
    }

    QXmlStreamReader m_reader;
    const Xmltv::ReadControl& m_control;
    Guide m_guide;
    QHash<QString, int> m_ids;
    std::vector<bool> m_declared;
    bool m_started = false;
    QString m_error;
};

// Reads a fixed number of ASCII digits; the caller makes sure that they lie within the text. ok is
// only ever cleared, so one flag can gather the outcome of several calls.
int digits(QStringView text, qsizetype at, int count, bool& ok) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text[at + i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            ok = false;
            return 0;
        }
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

} // namespace

QString Guide::skippedNote() const {
    if (skipped() == 0)
        return {};
    // Only the counts that are not zero are named, as in "タイトルなし 2 件、開始時刻の誤り 1 件".
    QStringList parts;
    if (withoutTitle)
        parts << QStringLiteral("タイトルなし %1 件").arg(withoutTitle);
    if (badStart)
        parts << QStringLiteral("開始時刻の誤り %1 件").arg(badStart);
    if (unknownChannel)
        parts << QStringLiteral("定義のないチャンネル %1 件").arg(unknownChannel);
    return QStringLiteral("読み飛ばした番組: %1").arg(parts.join(QStringLiteral("、")));
}

namespace Xmltv {

QString tooLargeMessage() {
    return QStringLiteral("番組表が大きすぎます（%1 MB まで）。").arg(MaxBytes / (1024 * 1024));
}

// Leaves msSinceEpoch untouched when it returns false. "20240101090000 +0900" is day 19723 at
// 32400 s, less an offset of 32400 s, which gives 1704067200000.
bool parseTime(QStringView text, qint64& msSinceEpoch) {
    text = text.trimmed();
    if (text.size() < 12)
        return false;
    bool ok = true;
    const int year = digits(text, 0, 4, ok), month = digits(text, 4, 2, ok), day = digits(text, 6, 2, ok);
    const int hour = digits(text, 8, 2, ok), minute = digits(text, 10, 2, ok);
    qsizetype at = 12;
    int second = 0;
    // Seconds count only as a full pair. With 13 digits the last one is left over as the rest and
    // fails the offset check.
    if (text.size() >= 14 && text[12].isDigit()) {
        second = digits(text, 12, 2, ok);
        at = 14;
    }
    int offset = 0;
    QStringView rest = text.mid(at).trimmed();
    if (!rest.isEmpty()) {
        // Only a sign and four digits pass, so zone names such as "UTC" or "Z" are refused. The
        // fixed size also keeps the digit reads below within the text.
        if (rest.size() != 5 || (rest[0] != QLatin1Char('+') && rest[0] != QLatin1Char('-')))
            return false;
        const int hh = digits(rest, 1, 2, ok), mm = digits(rest, 3, 2, ok);
        if (hh > 14 || mm > 59)
            return false;
        // In signed seconds: "-0330" gives -(3 * 60 + 30) * 60 = -12600.
        offset = (hh * 60 + mm) * 60 * (rest[0] == QLatin1Char('-') ? -1 : 1);
    }
    const QDate date(year, month, day);
    // Bad digits from any field above are caught here through ok, and impossible dates such as
    // 20230229 by isValid().
    if (!ok || !date.isValid() || hour > 23 || minute > 59 || second > 59)
        return false;
    // Counting whole days between two dates keeps the machine's time zone out of the result.
    const qint64 days = date.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
    msSinceEpoch = ((days * 86400) + hour * 3600 + minute * 60 + second - offset) * 1000;
    return true;
}

// Runs the parser over the wrapped source and turns the outcome into a cancelled result, an error
// or a guide. The source must already be open. A problem of the device outranks the parser's
// error, which would merely describe XML that stopped early.
GuideResult readDevice(QIODevice& source, qint64 size, const ReadControl& control) {
    GuideResult result;
    InputDevice device(source, size, control);
    Parser parser(device, control);
    const QString error = parser.parse();
    switch (device.problem()) {
    case InputDevice::Problem::Cancelled:
        result.cancelled = true;
        return result;
    case InputDevice::Problem::TooLarge:
        result.error = tooLargeMessage();
        return result;
    case InputDevice::Problem::GzipCut:
        result.error = QStringLiteral("gzip の圧縮データが途中で切れています。");
        return result;
    case InputDevice::Problem::GzipBroken:
        result.error = QStringLiteral("gzip の圧縮データが壊れています。");
        return result;
    case InputDevice::Problem::None:
        break;
    }
    // Catches a cancel that the parser noticed between elements, or one that came after the last
    // piece was read.
    if (control.cancel && control.cancel->load()) {
        result.cancelled = true;
        return result;
    }
    result.error = error;
    result.guide = std::move(parser.guide());
    // A guide without any programme is an error too. The note on skipped programmes is taken
    // before the guide is cleared below.
    if (result.error.isEmpty() && result.guide.programmes.empty()) {
        result.error = QStringLiteral("番組表に番組がありません。");
        if (result.guide.skipped())
            result.error += QStringLiteral("（%1）").arg(result.guide.skippedNote());
    }
    if (!result.error.isEmpty())
        result.guide = {};
    return result;
}

GuideResult readBytes(const QByteArray& bytes, const ReadControl& control) {
    QBuffer buffer;
    // The data must be set before the open, as QBuffer ignores setData() on an open buffer.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readDevice(buffer, bytes.size(), control);
}

GuideResult readFile(const QString& path, const ReadControl& control) {
    const QFileInfo info(path);
    // A path that does not exist passes this check, so that the failed open below supplies the
    // reason.
    if (info.exists() && !info.isFile()) {
        // A folder reads as nothing, and a pipe or a device would keep the reading waiting.
        GuideResult result;
        result.error = QStringLiteral("%1 は番組表のファイルではありません。").arg(path);
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        GuideResult result;
        result.error = QStringLiteral("%1 を開けません（%2）。").arg(path, file.errorString());
        return result;
    }
    // Refuses an oversized file before reading any of it; a compressed file within the cap is
    // still counted as it unpacks.
    if (file.size() > control.maxBytes) {
        GuideResult result;
        result.error = tooLargeMessage();
        return result;
    }
    return readDevice(file, file.size(), control);
}

} // namespace Xmltv
