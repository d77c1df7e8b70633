// The platform services a window may use; app/ fills it with the real backends, tests with fakes.
#pragma once

class SettingsFile;
class Clock;
class SoundService;
class ShellService;
class PowerService;
class NotifyArea;
class DesktopNotices;
class HelpService;
class Dialogs;
class WakeTimer;

struct Services {
    SettingsFile& settings;
    Clock& clock;
    SoundService& sound;
    ShellService& shell;
    PowerService& power;
    NotifyArea& notify;
    DesktopNotices& notices;
    HelpService& help;
    Dialogs& dialogs;
    WakeTimer& wake; // the reminder check's wake-ups on the wall clock
};
