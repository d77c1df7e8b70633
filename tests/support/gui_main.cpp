// main() of the GUI tests: an offscreen TivoketApplication with the Japanese font mapped.
#include "widgets/ErrorDisplay.h"

#include <QFont>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // gtest_discover_tests runs the binary at build time without the test environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", "Asia/Tokyo");
    TivoketApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tivoket"));
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"), {QStringLiteral("IPAPGothic")});
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
