// The floor of a waiting tray program, for the cost-of-waiting benchmark: one hidden window,
// one notification-area icon, two one-second timers, one of them reading a small file per tick.
// Usage: floor_tray FILE
#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

    QWidget window;
    window.setWindowTitle(QStringLiteral("floor"));

    QPixmap picture(16, 16);
    picture.fill(Qt::darkBlue);
    QSystemTrayIcon icon{QIcon(picture)};
    icon.setToolTip(QStringLiteral("floor"));
    icon.show();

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
