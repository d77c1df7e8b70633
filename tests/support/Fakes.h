// Fakes of the platform services that record what the code asked of them.
#pragma once

#include "platform/Clock.h"
#include "platform/DesktopNotices.h"
#include "platform/Dialogs.h"
#include "platform/HelpService.h"
#include "platform/PowerService.h"
#include "platform/Services.h"
#include "platform/ShellService.h"
#include "platform/SoundService.h"
#include "schedule/SettingsFile.h"
#include "widgets/NotifyArea.h"

#include "FakeWakeTimer.h"
#include "TempDir.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class FakeClock final : public Clock {
public:
    QDateTime current = QDateTime(QDate(2026, 12, 22), QTime(19, 49, 58));
    QDateTime now() const override { return current; }
    void set(const QDateTime& t) { current = t; }
    void advance(int seconds) { current = current.addSecs(seconds); }
};

class FakeSound final : public SoundService {
public:
    std::vector<QByteArray> played;
    void play(const QByteArray& path) override { played.push_back(path); }
};

class FakeShell final : public ShellService {
public:
    std::vector<QByteArray> opened;
    bool result = true;
    bool open(const QByteArray& path) override {
        opened.push_back(path);
        return result;
    }
};

class FakePower final : public PowerService {
public:
    int shutdownRequests = 0;
    void requestShutdown() override { ++shutdownRequests; }
};

class FakeHelp final : public HelpService {
public:
    int contentsShown = 0;
    std::vector<int> topics;
    void showContents() override { ++contentsShown; }
    void showTopic(int helpContext) override { topics.push_back(helpContext); }
};

class FakeNotifyArea final : public NotifyArea {
public:
    struct Call {
        QString op; // "add", "modify", "remove"
        int id;
        bool hasIcon;
        QString tip;
    };
    std::vector<Call> calls;
    bool available = true;
    bool addResult = true;
    bool modifyResult = true;

    bool add(int id, const QIcon& icon, const QString& tip) override {
        calls.push_back({QStringLiteral("add"), id, !icon.isNull(), tip});
        return available && addResult;
    }
    bool modify(int id, const QIcon* icon, const QString& tip) override {
        calls.push_back({QStringLiteral("modify"), id, icon != nullptr, tip});
        return available && modifyResult;
    }
    bool remove(int id) override {
        calls.push_back({QStringLiteral("remove"), id, false, {}});
        return true;
    }
    bool isAvailable() const override { return available; }
    // Simulates a mouse action on an icon.
    void send(int id, int message) { Q_EMIT mouseMessage(id, message); }
};

class FakeNotices final : public DesktopNotices {
public:
    struct Call {
        QString op; // "post", "withdraw"
        QString summary;
        QString body;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    void post(const QString& summary, const QString& body) override {
        calls.push_back({QStringLiteral("post"), summary, body});
    }
    void withdraw() override { calls.push_back({QStringLiteral("withdraw"), {}, {}}); }
    // Simulates the user's choice on the desktop's notice.
    void choose(Action action) { Q_EMIT actionInvoked(action); }
};

class FakeDialogs final : public Dialogs {
public:
    struct Box {
        QString caption;
        QString text;
        Icon icon;
        Buttons buttons;
    };
    std::vector<Box> boxes;
    // Answers for Yes/No boxes, taken in order; when empty, No.
    std::deque<int> answers;
    // Called while a box is "open", for checks of what is visible meanwhile.
    std::function<void(const Box&)> onBox;

    std::deque<std::optional<QString>> files;
    std::vector<std::pair<QString, QString>> fileRequests; // title, filter

    int messageBox(QWidget*, const QString& caption, const QString& text, Icon icon,
                   Buttons buttons) override {
        boxes.push_back({caption, text, icon, buttons});
        if (onBox)
            onBox(boxes.back());
        if (buttons == Buttons::Ok)
            return Ok;
        if (answers.empty())
            return No;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<QString> openFile(QWidget*, const QString& title, const QString& filter) override {
        fileRequests.emplace_back(title, filter);
        if (files.empty())
            return std::nullopt;
        const bool chosen = files.front().has_value();
        const QString file = chosen ? *files.front() : QString();
        files.pop_front();
        if (!chosen)
            return std::nullopt;
        return file;
    }
    QStringList texts() const {
        QStringList t;
        for (const auto& b : boxes)
            t << b.text;
        return t;
    }
};

// A settings file in a private temporary folder plus every fake, wired as Services.
struct FakeServices {
    FakeServices();

    TempDir dir;
    QString iniPath;
    std::unique_ptr<SettingsFile> settingsFile;
    FakeClock clock;
    FakeSound sound;
    FakeShell shell;
    FakePower power;
    FakeNotifyArea notify;
    FakeNotices notices;
    FakeHelp help;
    FakeDialogs dialogs;
    FakeWakeTimer wake;
    Services services;

    // Writes the settings file's bytes (CP932) before the window under test is made.
    void writeIni(const QByteArray& content);
    QByteArray readIni() const;
    // Puts a folder where the settings file goes, so that every later write of it fails, also
    // for root; allowWrites() takes the folder away again. False when that could not be done.
    [[nodiscard]] bool refuseWrites();
    [[nodiscard]] bool allowWrites();
};
