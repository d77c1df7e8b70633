// PNG pictures without the image-format plugins, and icons and labels that decode them late.
#include "widgets/Picture.h"

#include <QApplication>
#include <QEvent>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

QPixmap pngPicture(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

namespace {

qint64 area(const QSize& s) {
    return qint64(s.width()) * s.height();
}

class PngSizesEngine final : public QIconEngine {
public:
    explicit PngSizesEngine(QList<SizedPng> pictures) : m_pictures(std::move(pictures)) {}

    QIconEngine* clone() const override { return new PngSizesEngine(m_pictures); }
    QString key() const override { return QStringLiteral("TivoketPngSizes"); }
    bool isNull() override { return m_pictures.isEmpty(); }

    // The pictures are all of the Off state; a mode without pictures of its own is made from
    // the Normal ones on request.
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        QList<QSize> sizes;
        if (state == QIcon::Off)
            for (const SizedPng& p : m_pictures)
                if (p.mode == mode)
                    sizes.push_back(p.size);
        return sizes;
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        const SizedPng* p = bestFor(size, mode);
        return p ? fitted(p->size, size) : QSize();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        const SizedPng* p = bestFor(size, mode);
        if (!p)
            return QPixmap();
        QPixmap pm = pngPicture(p->path);
        if (!p->part.isEmpty())
            pm = pm.rect().contains(p->part) ? pm.copy(p->part) : QPixmap();
        if (pm.isNull())
            return pm;
        const QSize actual = fitted(pm.size(), size);
        if (pm.size() != actual)
            pm = pm.scaled(actual, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (mode != p->mode && mode != QIcon::Normal) {
            if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
                QStyleOption option(0);
                option.palette = QGuiApplication::palette();
                const QPixmap generated = app->style()->generatedIconPixmap(mode, pm, &option);
                if (!generated.isNull())
                    pm = generated;
            }
        }
        return pm;
    }

    // size is in device pixels already: the picture for it, whatever the scale.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal) override {
        return pixmap(size, mode, state);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const QPaintDevice* device = painter->device();
        const qreal scale = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
        painter->drawPixmap(rect, scaledPixmap(rect.size() * scale, mode, state, scale));
    }

private:
    // Among the pictures of the mode (else the Normal ones, else all), the smallest that
    // covers the size, else the largest (by area).
    const SizedPng* bestFor(const QSize& size, QIcon::Mode mode) const {
        const auto hasMode = [this](QIcon::Mode m) {
            return std::any_of(m_pictures.begin(), m_pictures.end(),
                               [m](const SizedPng& p) { return p.mode == m; });
        };
        const bool any = !hasMode(mode) && !hasMode(QIcon::Normal);
        const QIcon::Mode from = hasMode(mode) ? mode : QIcon::Normal;
        const qint64 wanted = area(size);
        const SizedPng* best = nullptr;
        for (const SizedPng& p : m_pictures) {
            if (!any && p.mode != from)
                continue;
            if (!best) {
                best = &p;
                continue;
            }
            const qint64 a = area(best->size);
            const qint64 b = area(p.size);
            const qint64 chosen = std::min(a, b) >= wanted ? std::min(a, b) : std::max(a, b);
            if (chosen != a)
                best = &p;
        }
        return best;
    }

    // A picture larger than the size asked for is shrunk into it, keeping its shape.
    static QSize fitted(QSize picture, const QSize& size) {
        if (picture.width() > size.width() || picture.height() > size.height())
            picture.scale(size, Qt::KeepAspectRatio);
        return picture;
    }

    QList<SizedPng> m_pictures;
};

// Sets the picture at the label's first show, then leaves.
class PictureAtShow final : public QObject {
public:
    PictureAtShow(QLabel* label, QString path) : QObject(label), m_path(std::move(path)) {
        label->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* label = static_cast<QLabel*>(watched);
            label->removeEventFilter(this);
            label->setPixmap(pngPicture(m_path));
            deleteLater();
        }
        return false;
    }

private:
    QString m_path;
};

} // namespace

QIcon pngSizesIcon(const QList<SizedPng>& pictures) {
    return QIcon(new PngSizesEngine(pictures));
}

void setPictureWhenShown(QLabel* label, const QString& path) {
    new PictureAtShow(label, path);
}
