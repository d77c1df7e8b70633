// Window tests on the fakes: making a window as start-up does, and a fixture that collects
// the errors the program would show.
#pragma once

#include "Fakes.h"

#include "widgets/ErrorDisplay.h"
#include "windows/Forms.h"
#include "windows/WindowSet.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// A window of a table test's case, made on demand on the test's own fakes.
using WindowMaker = std::function<std::unique_ptr<QWidget>(Forms&, FakeServices&)>;

template <class Window> WindowMaker makeWindow() {
    return [](Forms& forms, FakeServices& fs) { return std::make_unique<Window>(forms, fs.services); };
}

// The fakes, the Forms record, and in `errors` every message that the error display would
// have shown while the test ran. The fixture's own windows are members declared after these,
// so they go before the fakes they use.
class WindowTest : public testing::Test {
protected:
    void SetUp() override {
        TivoketApplication::setErrorHandler([this](const QString& m) { errors << m; });
    }
    void TearDown() override { TivoketApplication::setErrorHandler({}); }

    template <class Form> std::unique_ptr<Form> makeForm() { return ::makeForm<Form>(forms, fs.services); }

    FakeServices fs;
    Forms forms;
    QStringList errors;
};
