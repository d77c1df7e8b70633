// The floor of a waiting tray program, for the cost-of-waiting benchmark: one hidden window,
// one notification-area icon, two one-second timers, one of them reading a small file per tick.
// With --edit the hidden window also holds one edit box with a Japanese text, as any Japanese
// program has that makes a settings field at start-up: Qt lays out a line edit's text as the
// box is made, which loads the fonts (fontconfig, FreeType, HarfBuzz, the Japanese font file).
// Usage: floor_tray [--edit] FILE
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const bool withEdit = argc > 1 && qstrcmp(argv[1], "--edit") == 0;
    const int fileArg = withEdit ? 2 : 1;
    const QString path = argc > fileArg ? QString::fromLocal8Bit(argv[fileArg]) : QString();

    QWidget window;
    window.setWindowTitle(QStringLiteral("floor"));

    QPixmap picture(16, 16);
    picture.fill(Qt::darkBlue);
    QSystemTrayIcon icon{QIcon(picture)};
    icon.setToolTip(QStringLiteral("floor"));
    icon.show();
    // After the icon, so that the start figure stays the floor's.
    if (withEdit)
        new QLineEdit(QStringLiteral("番組"), &window);

    qint64 bytes = 0;
    QTimer reader;
    reader.setInterval(1000);
    QObject::connect(&reader, &QTimer::timeout, [&] {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll().size();
    });
    QTimer second;
    second.setInterval(1000);
    QObject::connect(&second, &QTimer::timeout, [&window] { window.setProperty("tick", true); });
    reader.start();
    second.start();
    const int rc = QApplication::exec();
    return bytes < 0 ? 1 : rc;
}
